/*
 * Shows a unit's identity on a page that has no inputs of its own and leaves the update to the
 * base class.
 */
#pragma once
// "System Information": model name, product line and the two version texts.
#include <QLabel>

#include "setup/SystemInfoModel.h"
#include "setup/ui/SetupPage.h"

class CSystemInfo : public CSetupPage {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 450;

    explicit CSystemInfo(QWidget* parent = nullptr);
    CSetupPageModel& Model() override { return m_Model; }
    CSystemInfoModel& Info() { return m_Model; }

protected:
    void OnInitDialog() override;

private:
    void ShowVersions();

    CSystemInfoModel m_Model;
    // The four labels are children of the group box, which deletes them; these pointers only refer
    // to them.
    QLabel* m_pModelName;  // 1315
    QLabel* m_pProduct;    // 1316
    QLabel* m_pBios;       // 1317
    QLabel* m_pMain;       // 1318
};
