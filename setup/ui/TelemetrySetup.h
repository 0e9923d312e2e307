#pragma once
// "Telemetry Control": the unit address (changed only with its spin arrows),
// the baud rate (shown, not changed) and the port texts.
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include "setup/TelemetrySetupModel.h"
#include "setup/ui/SetupPage.h"

// A spin box whose number can only be stepped, not typed.
class CStepOnlySpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit CStepOnlySpinBox(QWidget* parent = nullptr);
};

class CTelemetrySetup : public CSetupPage {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 447;

    explicit CTelemetrySetup(QWidget* parent = nullptr);
    CSetupPageModel& Model() override { return m_Model; }
    CTelemetrySetupModel& Telemetry() { return m_Model; }
    int OnUpdate() override;

protected:
    void OnInitDialog() override;

private:
    CTelemetrySetupModel m_Model;
    QLabel* m_pPortA;         // 1407
    QLabel* m_pPortB;         // 1408
    QSpinBox* m_pAddress;     // 1398 with its spin 1400
    bool m_bAddressStepped = false;
    QComboBox* m_pBaudRate;   // 1399
};
