/*
 * Shows a picture in a frameless top window until a timer closes it. ShowSplashScreen() is the way
 * in: it creates the window, registers it as the current one and paints it. The window owns itself
 * through WA_DeleteOnClose, and its destructor clears the shared pointer so that another splash
 * can be shown.
 */
#include "app/ui/SplashWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "app/ui/AppResources.h"

bool CSplashWindow::s_bEnabled = false;
CSplashWindow* CSplashWindow::s_pCurrent = nullptr;

void CSplashWindow::EnableSplash(bool enable) {
    s_bEnabled = enable;
}

CSplashWindow::CSplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The picture fills the whole window, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CSplashWindow::~CSplashWindow() {
    if (s_pCurrent == this) s_pCurrent = nullptr;
}

void CSplashWindow::ShowSplashScreen(QWidget* parent) {
    if (!s_bEnabled || s_pCurrent) return;
    auto* splash = new CSplashWindow(parent);
    s_pCurrent = splash;
    if (!splash->Create()) {
        // The destructor also resets s_pCurrent, so a failed load does not block a later splash.
        delete splash;
        return;
    }
    // Painted at once: the caller goes on working before it returns to the
    // event loop.
    splash->repaint();
}

bool CSplashWindow::Create() {
    InitAppResources();
    if (!m_Bitmap.load(QStringLiteral(":/qdvr/splash.png"))) return false;
    setFixedSize(m_Bitmap.size());
    QScreen* screen =
        parentWidget() && parentWidget()->isVisible() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    QRect area = parentWidget() && parentWidget()->isVisible() ? parentWidget()->frameGeometry()
                 : screen                                      ? screen->availableGeometry()
                                                               : QRect(0, 0, width(), height());
    // A 400x300 picture on a 1920x1080 area at the origin goes to (959 - 199, 539 - 149) = (760,
    // 390).
    move(area.center() - rect().center());
    show();
    m_Timer.start(kShowMs, this);
    return true;
}

void CSplashWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, m_Bitmap);
}

void CSplashWindow::timerEvent(QTimerEvent*) {
    HideSplashScreen();
}

void CSplashWindow::HideSplashScreen() {
    m_Timer.stop();
    // Read before close(), since this window is on its way out afterwards.
    QWidget* owner = parentWidget();
    close();  // deletes this window (WA_DeleteOnClose)
    if (owner) owner->update();
}
