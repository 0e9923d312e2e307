/*
 * Waits in a nested event loop that a one-shot timer ends.
 */
#include "setup/ui/SetupUiWaits.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

void CSetupUiWaits::Wait(std::chrono::milliseconds ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Qt stacks override cursors, so each call needs its own EndBusy.
void CSetupUiWaits::BeginBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void CSetupUiWaits::EndBusy() { QApplication::restoreOverrideCursor(); }
