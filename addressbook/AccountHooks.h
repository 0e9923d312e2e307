#pragma once
// What the accounts and the address book ask of the rest of the program. The
// main dialog's link fills every step: none has a default, so that a step
// whose owner exists cannot be left out by accident.
#include <string>
#include <vector>

class IAccountHooks {
public:
    virtual ~IAccountHooks() = default;

    // An exclamation message box: a string id and the values for its placeholders.
    virtual void ShowMessage(int id, const std::vector<std::string>& args) = 0;
    // The pan/tilt/zoom pad of the control panel on or off.
    virtual void UpdateControlPanel(bool bPtz) = 0;
    // Gray the toolbar's Setup unit and Setup site aliases in the main menu.
    virtual void GrayAdminCommands() = 0;
    // Rebuild the Live tree from the connection tree (already synchronised).
    virtual void RebuildLiveTree() = 0;
    virtual void RebuildPlaybackTree() = 0;
    virtual void RebuildMediaTree() = 0;
    virtual void ListBackupFolder() = 0;
    // Event channels of watched units, then the live reconnect of the last site.
    virtual void StartupAutoConnect() = 0;
    // Event channels of the watched units again, after an editor closed them all.
    virtual void RewatchUnits() = 0;
    // The download folder, written as the address book's header.
    virtual std::string FullPath() = 0;

    // Log-out steps owned by other subsystems (CAddressBook::LogoutSteps).
    virtual void CloseAllWatchSockets() = 0;
    // Stops a local playback or a remote playback session; live view stays.
    virtual void StopView() = 0;
    virtual void CloseLocalFile() = 0;
    // Every stream slot closed and the render thread stopped.
    virtual void CloseAllLiveStreams() = 0;
    virtual bool IsJobRunning() = 0;
    virtual void CancelReaderJob() = 0;
    virtual void DeleteReader() = 0;
    virtual void ClearPlayFile() = 0;
    virtual void FreeHddIndex() = 0;
    virtual void ReleaseDvrDisks() = 0;
    // Ask for a log-in again (the start-up login message).
    virtual void PostStartupLogin() = 0;
};

// The accounts on their own (no main dialog): nothing else to tell, no
// message shown; a log-out still posts the start-up login message.
class CNoAccountHooks : public IAccountHooks {
public:
    void ShowMessage(int, const std::vector<std::string>&) override {}
    void UpdateControlPanel(bool) override {}
    void GrayAdminCommands() override {}
    void RebuildLiveTree() override {}
    void RebuildPlaybackTree() override {}
    void RebuildMediaTree() override {}
    void ListBackupFolder() override {}
    void StartupAutoConnect() override {}
    void RewatchUnits() override {}
    std::string FullPath() override { return {}; }
    void CloseAllWatchSockets() override {}
    void StopView() override {}
    void CloseLocalFile() override {}
    void CloseAllLiveStreams() override {}
    bool IsJobRunning() override { return false; }
    void CancelReaderJob() override {}
    void DeleteReader() override {}
    void ClearPlayFile() override {}
    void FreeHddIndex() override {}
    void ReleaseDvrDisks() override {}
    void PostStartupLogin() override;
};
