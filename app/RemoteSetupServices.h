#pragma once
// What the Live page's context menu calls of the remote-setup side. Both run
// on the user-interface thread and block it while their transaction runs.
class IRemoteSetupServices {
public:
    virtual ~IRemoteSetupServices() = default;
    // Log View of the unit at (site index, unit index) of the connection tree.
    virtual void OnLogView(int nSite, int nUnit) = 0;
    // The remote setup dialog of that unit (fetches the channel stills first,
    // with the render paused through SetRenderPaused).
    virtual void OnTreeConfigure(int nSite, int nUnit) = 0;
};
