#pragma once
// "Alarm Setup": recording times, motion detection of each channel with its
// area over the channel's still, the alarm outputs and their sources, the
// alarm input names and the buzzer.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <functional>

#include "setup/RecordSetupModel.h"
#include "setup/ui/MotionAreaCtrl.h"
#include "setup/ui/SetupPage.h"

class CRecordSetup : public CSetupPage {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 443;

    explicit CRecordSetup(QWidget* parent = nullptr);
    CSetupPageModel& Model() override { return m_Model; }
    CRecordSetupModel& Record() { return m_Model; }
    CMotionAreaCtrl& AreaCtrl() { return *m_pAreaCtrl; }

    // The still of a channel (704 x 281 x 4 bytes, bottom row first), null
    // when there is none.
    std::function<const uint8_t*(int channel)> m_GetScreenImage;

    void OnChannel(int channel);
    void OnOutput(int output);

protected:
    void OnInitDialog() override;

private:
    void InitCommonOptions();
    void InitMotionDetect();
    void InitAlarm();
    void ShowChannel();
    void ShowOutput();
    void SetEventBit(int bit, bool on);
    CRecordSetupModel m_Model;
    QGroupBox* m_pEvents;           // 1272
    QGroupBox* m_pCommon;           // 1211
    QComboBox* m_pPre;              // 1229
    QComboBox* m_pPost;             // 1230
    QGroupBox* m_pMotion;           // 1235
    QRadioButton* m_pChannel[16];   // 1076..1091
    QRadioButton* m_pFull;          // 1040
    QRadioButton* m_pArea;          // 1041
    QSlider* m_pSense;              // 1043
    QLabel* m_pSenseText;           // 1277
    CMotionAreaCtrl* m_pAreaCtrl;   // 1294
    QComboBox* m_pNameInput;        // 1405
    QLineEdit* m_pName;             // 1404
    QGroupBox* m_pOutputs;          // 1273
    QRadioButton* m_pOutput[4];     // 1284..1287
    QCheckBox* m_pInput[16];        // 1248..1263
    QCheckBox* m_pEventBox[6];      // 1267 1289 1290 1291 1416 1417
    QComboBox* m_pLossCh;           // 1268
    QComboBox* m_pMotionCh;         // 1292
    QRadioButton* m_pManual;        // 1400
    QRadioButton* m_pAuto;          // 1401
    QSpinBox* m_pOffTime;           // 1270 with 1271
    QCheckBox* m_pBuzzer;           // 1414
    QSpinBox* m_pBuzzerTime;        // 1274 with 1415
    int m_nChannel = 0;
    int m_nOutput = 0;
    bool m_bShowing = false;
    bool m_bInitDone = false;
};
