/*
 * Shows a backup's status text and percentage in a small fixed window. Open resets the controls
 * for a new run, Show updates them, and End either hides the window or offers the close button.
 */
#include "setup/ui/BackupProgressDlg.h"

#include <QApplication>

#include "setup/SetupPageText.h"
#include "uikit/MessageBox.h"
#include "uikit/UiText.h"

CBackupProgressDlg::CBackupProgressDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("backupProgress");
    setFixedSize(420, 150);
    m_pBar = new QProgressBar(this);
    m_pBar->setGeometry(10, 30, 400, 22);
    m_pBar->setRange(0, 100);
    m_pStatus = new QLabel(this);
    m_pStatus->setObjectName("static1371");
    m_pStatus->setGeometry(10, 70, 400, 30);
    m_pStatus->setAlignment(Qt::AlignCenter);
    m_pClose = new QPushButton(LoadText(IDS_BUTTON_OK), this);
    m_pClose->setGeometry(170, 112, 80, 26);
    m_pClose->hide();
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::close);
}

void CBackupProgressDlg::Open() {
    setWindowTitle(LoadText(IDS_BACKUP_PROGRESS_TITLE));
    m_pBar->setValue(0);
    m_pStatus->clear();
    m_pClose->hide();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Not modal: the watch's waits keep painting; the window takes no Cancel.
    show();
    // rect().center() is half the window's own size, so subtracting it puts the window's middle,
    // not its corner, on the parent's centre.
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    raise();
    activateWindow();
}

void CBackupProgressDlg::Show(int textId, int percent) {
    // A textId of 0 keeps the current text and a negative percent keeps the bar, so either can
    // change alone.
    if (textId) m_pStatus->setText(LoadText(static_cast<uint32_t>(textId)));
    if (percent >= 0) m_pBar->setValue(percent);
    // Paints at once instead of waiting for the event loop.
    repaint();
}

void CBackupProgressDlg::End(bool closeNow) {
    if (closeNow) {
        hide();
        return;
    }
    // The last state stays readable until the operator closes the window.
    m_pClose->show();
    m_pClose->setFocus();
}

void CBackupProgressDlg::Message(int textId) {
    ShowMessageBox(parentWidget() ? parentWidget() : this, LoadText(static_cast<uint32_t>(textId)));
}
