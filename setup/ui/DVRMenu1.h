#pragma once
// "Remote Setup": the sheet of setup pages of one unit, Update for the active
// page and the keep-alive of the setup session while the dialog is open.
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "setup/ChannelImageFetch.h"
#include "setup/RemoteSetupSession.h"
#include "setup/SetupDialogModel.h"
#include "setup/SetupUnit.h"
#include "setup/ui/CameraSetup.h"
#include "setup/ui/CovertSetup.h"
#include "setup/ui/DisplaySetup.h"
#include "setup/ui/HDDSetup.h"
#include "setup/ui/MailSetup.h"
#include "setup/ui/MySheet.h"
#include "setup/ui/PageBackupSetup.h"
#include "setup/ui/PageDateTimeSetup.h"
#include "setup/ui/RecordSetup.h"
#include "setup/ui/SetupUiWaits.h"
#include "setup/ui/SystemInfo.h"
#include "setup/ui/TelemetrySetup.h"
#include "uikit/DialogBase.h"

class CDVRMenu1 : public CDialogBase, public IRemoteSetupDialog {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 440;
    static constexpr int TIMER_KEEPALIVE = 1;
    static constexpr int IDC_UPDATE = 1048;

    // waits and clock may be left out (the window's waits, the steady clock).
    CDVRMenu1(ISetupOwner& owner, int site, int unit, int clientPermission, const SetupUnitView& unitView,
              QWidget* parent = nullptr, ISetupWaits* waits = nullptr, CSetupDialogModel::Clock clock = {});
    ~CDVRMenu1() override;

    std::vector<CSetupPageModel*> Pages() override;
    void RunModal() override;

    // Message boxes go here instead of to the screen when set (tests).
    void SetMessageSink(CSetupDialogModel::MessageSink sink) { m_MessageSink = std::move(sink); }
    // The system's language for the layout; 0: from the system locale.
    void SetLanguageId(uint16_t langId) { m_nLanguageId = langId; }

    CMySheet& Sheet() { return *m_pSheet; }
    CCameraSetup& CameraSetup() { return m_CameraSetup; }
    CRecordSetup& RecordSetup() { return m_RecordSetup; }
    CCovertSetup& CovertSetup() { return m_CovertSetup; }
    CDisplaySetup& DisplaySetup() { return m_DisplaySetup; }
    CHDDSetup& HDDSetup() { return m_HDDSetup; }
    CMailSetup& MailSetup() { return m_MailSetup; }
    CSystemInfo& SysInfo() { return m_SysInfo; }
    CTelemetrySetup& TelemetrySetup() { return m_TelemetrySetup; }
    CPageDateTimeSetup& DateTimeSetup() { return m_DateTimeSetup; }
    CPageBackupSetup& BackupSetup() { return m_BackupSetup; }
    // The main dialog's video standard, for the motion area's picture.
    void SetNtsc(bool ntsc) { m_RecordSetup.Record().SetVideoStandard(ntsc); }
    // The channel stills the alarm page's motion area shows.
    void SetStills(const CChannelStills* stills) {
        m_RecordSetup.m_GetScreenImage = [stills](int ch) { return stills ? stills->Picture(ch) : nullptr; };
    }
    CSetupDialogModel& DialogModel() { return m_Model; }

    bool OnInitDialog() override;
    void OnUpdate();
    void OnTimer(int id);

    // Windows-style language identifier of a locale.
    static uint16_t LanguageIdOf(const QLocale& locale);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowMessage(int id, const std::string& text);

    std::unique_ptr<CSetupUiWaits> m_pOwnWaits;
    ISetupWaits* m_pWaits;
    CSetupDialogModel m_Model;
    // The pages in sheet order.
    CCameraSetup m_CameraSetup;
    CRecordSetup m_RecordSetup;
    CCovertSetup m_CovertSetup;
    CDisplaySetup m_DisplaySetup;
    CHDDSetup m_HDDSetup;
    CMailSetup m_MailSetup;
    CSystemInfo m_SysInfo;
    CTelemetrySetup m_TelemetrySetup;
    CPageDateTimeSetup m_DateTimeSetup;
    CPageBackupSetup m_BackupSetup;
    std::vector<CSetupPage*> m_Pages;
    CMySheet* m_pSheet;
    QPushButton* m_pUpdate;
    QPushButton* m_pClose;
    QTimer m_KeepAliveTimer;
    std::string m_strUnitName;
    int m_nClientPermission;
    int m_nModelCode;
    uint16_t m_nLanguageId = 0;
    bool m_bInitialised = false;
    CSetupDialogModel::MessageSink m_MessageSink;
};

// Makes the session's dialog: a CDVRMenu1 over parent, whose alarm page shows
// the fetched stills (when given) for the main dialog's video standard.
RemoteSetupDialogFactory MakeDVRMenu1Factory(QWidget* parent, const CChannelStills* stills = nullptr,
                                             std::function<bool()> isNtsc = {});
