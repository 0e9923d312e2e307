#pragma once
// "HDD Management": the unit's disks with their roles, types and sizes, the
// overwrite option and the two warning thresholds (shown as the unit has them).
#include <QCheckBox>
#include <QSpinBox>
#include <QTableWidget>

#include "setup/HddSetupModel.h"
#include "setup/ui/SetupPage.h"

class CHDDSetup : public CSetupPage {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 446;

    explicit CHDDSetup(QWidget* parent = nullptr);
    CSetupPageModel& Model() override { return m_Model; }
    CHddSetupModel& Hdd() { return m_Model; }
    QTableWidget* List() { return m_pList; }

protected:
    void OnInitDialog() override;

private:
    void ShowHddList();
    CHddSetupModel m_Model;
    QTableWidget* m_pList;     // 1261
    QCheckBox* m_pOverwrite;   // 1369
    QSpinBox* m_pDiskFull;     // 1371 with 1372
    QSpinBox* m_pEventFull;    // 1373 with 1374
    QCheckBox* m_pClearLog;    // 1370, hidden
};
