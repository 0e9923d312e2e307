/*
 * Shows one alert in a top-level window: the title carries the event text and a painted red line
 * names the kind. ShowEventPopup is the way in. It refreshes a popup that is still visible, or
 * else puts a new one in the caller's pointer and runs CreatePopup. Both paths store the kind in
 * m_bMotion, from which AlertLine picks the string.
 */
#include "dvr/ui/AlertPopupWnd.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "uikit/UiText.h"

CAlertPopupWnd::CAlertPopupWnd() : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_DeleteOnClose, false);  // the object outlives its window
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setWindowIcon(QIcon(QStringLiteral(":/qdvr/icon.png")));
}

CAlertPopupWnd::~CAlertPopupWnd() = default;

QString CAlertPopupWnd::AlertLine() const {
    return LoadText(m_bMotion ? IDS_ALERT_MOTION : IDS_ALERT_ALARM);
}

bool CAlertPopupWnd::CreatePopup(const QString& text, int nKind) {
    m_strText = text;
    m_bMotion = nKind == kMotion ? 1 : 0;
    setWindowTitle(text);
    setAccessibleName(AlertLine());
    setGeometry(100, 100, 400, 80);
    show();
    m_bCreated = true;
    return isVisible();
}

void CAlertPopupWnd::UpdatePopup(const QString& text, int nKind) {
    setWindowTitle(text);
    m_strText = text;
    m_bMotion = nKind == kMotion ? 1 : 0;
    // Drawn, not a label: the line is its accessible name.
    setAccessibleName(AlertLine());
    repaint();
}

void CAlertPopupWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QColor(255, 0, 0));
    // Both corners belong to the rectangle, so it is 200 wide and 80 high, and the line is centred
    // in the left half of the 400-wide window.
    p.drawText(QRect(QPoint(0, 20), QPoint(199, 99)), Qt::AlignHCenter | Qt::AlignTop, AlertLine());
}

void CAlertPopupWnd::ShowEventPopup(std::unique_ptr<CAlertPopupWnd>& pPopup, const QString& text, int nKind) {
    if (pPopup && pPopup->HasWindow()) {
        pPopup->UpdatePopup(text, nKind);
        pPopup->activateWindow();
        pPopup->setFocus();
        return;
    }
    // The assignment also destroys a closed popup still held here, since closing only hid it.
    pPopup = std::make_unique<CAlertPopupWnd>();
    if (!pPopup->CreatePopup(text, nKind)) return;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = pPopup->frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        pPopup->move(r.topLeft());
    }
}
