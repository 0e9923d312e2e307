/*
 * Shows the progress of a job and lets a loop on the window's thread stay responsive by calling
 * PumpProgressMessages. For the length of a pump the dialog is an application-wide event filter
 * that swallows input meant for other objects and counts the remaining events. Create chooses what
 * OnCancel does, and both the Cancel button and reject lead there.
 */
#include "app/ui/ProgressDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "platform/StringIds.h"
#include "uikit/UiText.h"

CProgressDlg::CProgressDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog),
      m_pBar(new QProgressBar(this)),
      m_pCaption(new QLabel(this)),
      m_pStatus(new QLabel(this)),
      m_pCancel(new QPushButton(this)) {
    setObjectName(QStringLiteral("CProgressDlg"));
    setModal(false);
    m_pBar->setObjectName(QStringLiteral("progress1100"));
    m_pBar->setTextVisible(false);
    m_pCaption->setObjectName(QStringLiteral("static1372"));
    m_pCaption->setAlignment(Qt::AlignCenter);
    m_pStatus->setObjectName(QStringLiteral("static1371"));
    m_pCancel->setObjectName(QStringLiteral("button2"));
    m_pCancel->setText(DialogText(IDD, 2));
    auto* complete = new QLabel(DialogText(IDD, kStaticTextKey), this);
    // No title has been set this early, so the label's text becomes the accessible name.
    m_pBar->setAccessibleName(windowTitle().isEmpty() ? complete->text() : windowTitle());
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_pCaption, 0, 0, 1, 3);
    grid->addWidget(m_pBar, 1, 0, 1, 3);
    grid->addWidget(m_pStatus, 2, 0, Qt::AlignRight);
    grid->addWidget(complete, 2, 1, Qt::AlignLeft);
    grid->addWidget(m_pCancel, 2, 2);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(320);
    connect(m_pCancel, &QPushButton::clicked, this, &CProgressDlg::OnCancel);
}

CProgressDlg::~CProgressDlg() {
    qApp->removeEventFilter(this);
}

// Only stores the two choices; cancelJob is not called when pollMode is true.
bool CProgressDlg::Create(std::function<void()> cancelJob, bool pollMode) {
    m_fnCancelJob = std::move(cancelJob);
    m_bPollMode = pollMode;
    return true;  // shown by the caller
}

void CProgressDlg::SetCaptionText(const QString& text) {
    if (m_pCaption) m_pCaption->setText(text);
}

void CProgressDlg::SetStatusText(const QString& text) {
    if (m_pStatus) m_pStatus->setText(text);
}

void CProgressDlg::SetRange(int lower, int upper) {
    // The whole int range: a long job's step count is not cut to 16 bits.
    m_nLower = lower;
    m_nUpper = upper;
    m_pBar->setRange(lower, upper);
    // The flag is added on the first call only, so later range changes do not hide and show the
    // window again.
    if (!(windowFlags() & Qt::WindowStaysOnTopHint)) {
        // Changing the flags hides a shown window: show it again.
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (shown) show();
    }
}

void CProgressDlg::SetPos(int pos) {
    m_pBar->setValue(pos);
}

int CProgressDlg::GetPos() const {
    return m_pBar->value();
}

bool CProgressDlg::IsOwnCancelTarget(QObject* o) const {
    return o == m_pCancel || o == this;
}

bool CProgressDlg::eventFilter(QObject* watched, QEvent* e) {
    if (!m_bPumping) return false;
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
            // While the loop works only Cancel takes input.
            if (!watched->isWidgetType() || !IsOwnCancelTarget(watched)) return true;
            // Keys that reach the dialog itself are dropped except Escape, which QDialog turns
            // into reject and so into OnCancel. Keys sent to the Cancel button pass, so Space
            // still presses it.
            if (e->type() == QEvent::KeyPress && watched == this && static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape)
                return true;
            return false;
        default:
            // Input is left out of the count, even a click that reaches Cancel.
            ++m_nDelivered;
            return false;
    }
}

int CProgressDlg::PumpProgressMessages() {
    m_nDelivered = 0;
    // Must be set before events are delivered, because eventFilter lets everything through while
    // it is false.
    m_bPumping = true;
    qApp->installEventFilter(this);
    // Events already posted go out first; processEvents then adds window system events and timers,
    // and returns when nothing is pending instead of waiting.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(this);
    m_bPumping = false;
    return m_nDelivered;
}

void CProgressDlg::OnCancel() {
    if (m_bPollMode) {
        // The window stays up in this mode; closing it is left to the owner once it has read
        // IsCancelled.
        m_bCancelled = true;
        return;
    }
    // An empty callback is allowed: Cancel then just hides the window.
    if (m_fnCancelJob) m_fnCancelJob();
    Close();
}

void CProgressDlg::Close() {
    // Hides without destroying, so the position and the cancel flag can still be read afterwards.
    hide();
}
