#pragma once
// "Camera/Audio Setup": each channel's title and picture adjustment, and the
// audio input. Every edit goes into the model as it is made.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "setup/CameraSetupModel.h"
#include "setup/ui/SetupPage.h"

class CCameraSetup : public CSetupPage {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 400;

    explicit CCameraSetup(QWidget* parent = nullptr);
    CSetupPageModel& Model() override { return m_Model; }
    CCameraSetupModel& Camera() { return m_Model; }

    void OnSelchangeChannel();

protected:
    void OnInitDialog() override;

private:
    void ShowChannel();
    void OnPictureSlider(int which);
    CCameraSetupModel m_Model;
    QLineEdit* m_pName;       // 1303
    QComboBox* m_pChannel;    // 1402
    QSlider* m_pSlider[4];    // 1307..1310
    QLabel* m_pValue[4];      // 1311..1314
    QSlider* m_pGain;         // 1043
    QLabel* m_pGainText;      // 1319
    QCheckBox* m_pBypass;     // 1320
    QComboBox* m_pAudioCh;    // 1321
    QComboBox* m_pRate;       // 1322
    bool m_bShowing = false;
};
