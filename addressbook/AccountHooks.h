#pragma once
// What the accounts and the address book ask of the rest of the program: the
// main dialog implements these with its pages, streams and readers. Every
// step does nothing by default so that a part not built yet is simply skipped.
#include <string>
#include <vector>

class IAccountHooks {
public:
    virtual ~IAccountHooks() = default;

    // An exclamation message box: a string id and the values for its placeholders.
    virtual void ShowMessage(int id, const std::vector<std::string>& args) { (void)id, (void)args; }
    // The pan/tilt/zoom pad of the control panel on or off.
    virtual void UpdateControlPanel(bool bPtz) { (void)bPtz; }
    // Gray the toolbar's Setup unit and Setup site aliases in the main menu.
    virtual void GrayAdminCommands() {}
    // Rebuild the Live tree from the connection tree (already synchronised).
    virtual void RebuildLiveTree() {}
    virtual void RebuildPlaybackTree() {}
    virtual void RebuildMediaTree() {}
    virtual void ListBackupFolder() {}
    // Event channels of watched units, then the live reconnect of the last site.
    virtual void StartupAutoConnect() {}
    // The download folder, written as the address book's header.
    virtual std::string FullPath() { return {}; }

    // Log-out steps owned by other subsystems, in the order they are called.
    virtual void CloseAllWatchSockets() {}
    virtual void StopView() {}
    virtual void CloseLocalFile() {}
    virtual void CloseAllLiveStreams() {}
    virtual bool IsJobRunning() { return false; }
    virtual void CancelReaderJob() {}
    virtual void DeleteReader() {}
    virtual void ClearPlayFile() {}
    virtual void FreeHddIndex() {}
    virtual void ReleaseDvrDisks() {}
    // Ask for a log-in again; the default posts the start-up login message.
    virtual void PostStartupLogin();
};
