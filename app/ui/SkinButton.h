#pragma once
// A push button shown as one of three pictures: normal, pressed while the
// left mouse button is held on it, disabled. Clicks reach the owner as
// clicked(), like any push button.
#include <QAbstractButton>
#include <QPixmap>

class CSkinButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CSkinButton(int id, QWidget* parent = nullptr);
    int Id() const { return m_nId; }
    // Bitmap numbers of the theme (SkinArt).
    void LoadBitmaps(int normal, int pressed, int disabled);
    // Text drawn over the picture (preset buttons, the FOCUS label).
    void SetCaption(const QString& text);
    bool IsPressed() const { return m_bPressed; }
    // The picture the next paint shows: 0 normal, 1 pressed, 2 disabled.
    int PictureShown() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int m_nId;
    int m_nBitmaps[3] = {0, 0, 0};
    bool m_bPressed = false;
    QString m_strCaption;
};
