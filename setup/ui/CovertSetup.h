#pragma once
// "Covert Channel": the channels hidden on the unit's monitor and playback,
// and those hidden from the web.
#include <QCheckBox>
#include <QPushButton>
#include <vector>

#include "setup/CovertSetupModel.h"
#include "setup/ui/SetupPage.h"

class CCovertSetup : public CSetupPage {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 449;

    explicit CCovertSetup(QWidget* parent = nullptr);
    CSetupPageModel& Model() override { return m_Model; }
    CCovertSetupModel& Covert() { return m_Model; }

protected:
    void OnInitDialog() override;

private:
    void ShowMasks();
    CCovertSetupModel m_Model;
    std::vector<QCheckBox*> m_Boxes[2];  // 1421.., 1505..
    QPushButton* m_pAll[2];              // 1401, 1403
    QPushButton* m_pNone[2];             // 1402, 1404
};
