#pragma once
// "Backup Setup": the range, channels, options and medium of a backup the
// unit runs; Update starts it and follows it in the progress window.
#include <QCheckBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <memory>
#include <vector>

#include "setup/BackupSetupModel.h"
#include "setup/ui/SetupPage.h"

class CBackupProgressDlg;

class CPageBackupSetup : public CSetupPage {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 453;

    explicit CPageBackupSetup(QWidget* parent = nullptr);
    ~CPageBackupSetup() override;
    CSetupPageModel& Model() override { return m_Model; }
    CBackupSetupModel& Backup() { return m_Model; }
    CBackupProgressDlg* Progress() { return m_pProgress.get(); }

protected:
    void OnInitDialog() override;

private:
    void StoreRange();
    CBackupSetupModel m_Model;
    std::unique_ptr<CBackupProgressDlg> m_pProgress;
    QDateEdit* m_pDate[2];             // 1026, 1027
    QTimeEdit* m_pTime[2];             // 1173, 1174
    QCheckBox* m_pAll;                 // 1232
    std::vector<QCheckBox*> m_Channels;  // 1436..1451
    QCheckBox* m_pEventOnly;           // 1453
    QCheckBox* m_pUseMark;             // 1454
    QCheckBox* m_pAutoPlayer;          // 1455
    QRadioButton* m_pMedium[5];        // 1040..1044
    bool m_bShowing = false;
};
