#pragma once
// The window that follows a backup on the unit: its status text and bar.
// The page's waits keep the event loop running, so it paints while the
// backup is watched. An end with an error stays until the operator closes it.
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "setup/BackupSetupModel.h"

class CBackupProgressDlg : public QDialog, public IBackupProgress {
    Q_OBJECT
public:
    explicit CBackupProgressDlg(QWidget* parent = nullptr);

    void Open() override;
    void Show(int textId, int percent) override;
    void End(bool closeNow) override;
    void Message(int textId) override;

    QString StatusText() const { return m_pStatus->text(); }
    int Percent() const { return m_pBar->value(); }

private:
    QLabel* m_pStatus;     // 1371
    QProgressBar* m_pBar;
    QPushButton* m_pClose;
};
