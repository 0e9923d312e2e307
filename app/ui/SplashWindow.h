#pragma once
// The start-up picture. Shown while the main dialog initialises; it closes
// itself after 3000 ms, never on a click or a key. One at a time.
#include <QBasicTimer>
#include <QPixmap>
#include <QWidget>

class CSplashWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowMs = 3000;

    static void EnableSplash(bool enable);
    // Nothing when splashes are not enabled or one is already up.
    static void ShowSplashScreen(QWidget* parent);
    static CSplashWindow* Current() { return s_pCurrent; }

    // Closes the picture and repaints the main window.
    void HideSplashScreen();

    ~CSplashWindow() override;

protected:
    void paintEvent(QPaintEvent*) override;
    void timerEvent(QTimerEvent*) override;
    void mousePressEvent(QMouseEvent*) override {}
    void keyPressEvent(QKeyEvent*) override {}

private:
    explicit CSplashWindow(QWidget* parent);
    bool Create();

    QPixmap m_Bitmap;
    QBasicTimer m_Timer;

    static bool s_bEnabled;
    static CSplashWindow* s_pCurrent;
};
