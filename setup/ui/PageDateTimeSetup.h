#pragma once
// "Date/Time Setup": the unit's clock (running on while the page is open),
// the date order, the time server and the daylight-saving period.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimer>

#include "setup/DateTimeSetupModel.h"
#include "setup/ui/SetupPage.h"

class CPageDateTimeSetup : public CSetupPage {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 452;

    explicit CPageDateTimeSetup(QWidget* parent = nullptr, CDateTimeSetupModel::Clock clock = {});
    CSetupPageModel& Model() override { return m_Model; }
    CDateTimeSetupModel& DateTime() { return m_Model; }
    int OnUpdate() override;
    // Shows the unit's clock as it stands now.
    void ShowClock();

protected:
    void OnInitDialog() override;

private:
    void OnClockEdited();
    void StorePeriod();
    CDateTimeSetupModel m_Model;
    QDateEdit* m_pDate;            // 1023
    QTimeEdit* m_pTime;            // 1435
    QRadioButton* m_pOrder[3];     // 1040..1042
    QCheckBox* m_pUseServer;       // 1425
    QCheckBox* m_pUseAdjust;       // 1426
    QCheckBox* m_pMaster;          // 1427
    QComboBox* m_pMasterSlave;     // 1428
    QRadioButton* m_pServerKind[2];  // 1429, 1430
    QLineEdit* m_pServer;          // 1431
    QComboBox* m_pZone;            // 1432
    QSpinBox* m_pInterval;         // 1433
    QCheckBox* m_pUseDst;          // 1434
    QDateEdit* m_pDstDate[2];      // 1024, 1025
    QTimeEdit* m_pDstTime[2];      // 1171, 1172
    QTimer m_ClockTimer;
    bool m_bShowing = false;
};
