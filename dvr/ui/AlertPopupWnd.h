#pragma once
// The alert popup: a small top-most window of its own, titled with the last
// event's text, that says in red whether it was a motion or an alarm. There
// is at most one; the next alert reuses it while it is open.
#include <QString>
#include <QWidget>
#include <memory>

class CAlertPopupWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMotion = 1;  // the kind: 1 motion, anything else alarm

    CAlertPopupWnd();
    ~CAlertPopupWnd() override;

    // Shows the window at (100, 100), 400 x 80, top-most, with no parent or
    // owner. False when it could not be shown.
    bool CreatePopup(const QString& text, int nKind);
    // Retitles and repaints the open window at once.
    void UpdatePopup(const QString& text, int nKind);
    // True while the window is open (not yet closed by the user).
    bool HasWindow() const { return m_bCreated && isVisible(); }

    // The WM_EVENT_POPUP handling: updates and focuses the open popup, or
    // replaces a closed one (or none) by a new one centred on the screen.
    static void ShowEventPopup(std::unique_ptr<CAlertPopupWnd>& pPopup, const QString& text, int nKind);

    bool IsMotion() const { return m_bMotion != 0; }
    QString Text() const { return m_strText; }
    // The red line as it is drawn.
    QString AlertLine() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_bMotion = 1;
    QString m_strText;
    bool m_bCreated = false;
};
