/*
 * Declares a setup page that keeps one display model by value and holds pointers to the controls
 * for it, next to a preview window. Model() and Display() hand out that same model, first as the
 * base type and then as its own type, so a change made through either is seen by both.
 */
#pragma once
// "Display Setup": the unit's user screens with their preview, the
// sequence, the spot monitor and the on-screen transparency.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <vector>

#include "setup/DisplaySetupModel.h"
#include "setup/ui/LayoutPreviewWnd.h"
#include "setup/ui/SetupPage.h"

class CDisplaySetup : public CSetupPage {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 445;

    explicit CDisplaySetup(QWidget* parent = nullptr);
    CSetupPageModel& Model() override { return m_Model; }
    CDisplaySetupModel& Display() { return m_Model; }
    // Dereferences the pointer without a check, so the preview has to exist before the first call.
    CLayoutPreviewWnd& Preview() { return *m_pPreview; }
    // A "User n" radio (0-based radio index).
    void OnUserScreen(int radio);

protected:
    void OnInitDialog() override;

private:
    void ShowTiles();
    void ShowMasks();
    CDisplaySetupModel m_Model;
    CLayoutPreviewWnd* m_pPreview;     // 1323
    QRadioButton* m_pUser[8];          // 1040..1047
    QComboBox* m_pTile[13];            // 1324..1336
    QLabel* m_pTileLabel[13];
    QSpinBox* m_pSeqInterval;          // 1337 with 1338
    QCheckBox* m_pSkipLoss;            // 1339
    QCheckBox* m_pAlarmSeq;            // 1340
    std::vector<QCheckBox*> m_SeqBoxes;   // 1007..1022
    QRadioButton* m_pSpotMode[3];      // 1341, 1342, 1345
    QSpinBox* m_pSpotInput;            // 1343 with 1344
    QSpinBox* m_pSpotInterval;         // 1346 with 1347
    std::vector<QCheckBox*> m_SpotBoxes;  // 1348..1363
    QCheckBox* m_pSpotOutput;          // 1364
    QCheckBox* m_pSpotSkip;            // 1365
    QSlider* m_pTransparency[2];       // 1366, 1367
    QLabel* m_pTransparencyText[2];    // 1368, 1369
    // Maps a 0-based radio index to a screen number, so the index passed to OnUserScreen need not
    // equal the screen that m_nScreen holds.
    std::vector<int> m_Screens;        // screen of each radio
    int m_nScreen = 0;
    bool m_bShowing = false;
};
