#pragma once
// Everything one Live page needs for remote setups: the setup transaction
// over HTTP (also the one the Log View uses), the main dialog's side, and the
// run of one remote setup for a unit of the tree.
#include <QWidget>
#include <functional>

#include "app/RemoteSetupServices.h"

#include "addressbook/AddressBook.h"
#include "dvr/DvrModel.h"
#include "setup/ChannelImageFetch.h"
#include "setup/ConnTreeSetupUnits.h"
#include "setup/RemoteSetupSession.h"
#include "setup/SetupHttpTransport.h"
#include "setup/SetupTransaction.h"
#include "setup/ui/RemoteSetupHost.h"
#include "setup/ui/SetupUiWaits.h"

class CRemoteSetupLauncher : public IRemoteSetupServices {
public:
    // parent: the Live page, parent of the dialogs.
    CRemoteSetupLauncher(CAddressBook& book, DvrModelState& model, QWidget* parent);

    // The remote setup of the unit at (site, unit) of the connection tree.
    CRemoteSetupSession::Outcome Run(int site, int unit);
    // The Live page's commands on a unit item: 32820 Remote Setup, and 32819
    // Log View, which goes to m_LogView (nothing while no Log View is built in).
    void OnTreeConfigure(int site, int unit) override { Run(site, unit); }
    void OnLogView(int site, int unit) override;
    // Replaces the built-in Log View when set.
    std::function<void(int, int)> m_LogView;
    // The Log View ended with Playback: the unit, the event's time (seconds of
    // the unit's wall clock), the event partition flag and whether the log-in
    // succeeded at once. Set by the main dialog.
    std::function<void(int site, int unit, int64_t seconds, int motion, bool loggedInAtOnce)> m_PlaybackAt;
    // "Date Type" and "Full Path" of "User Set", for the Log View.
    std::function<int()> m_DateType;
    std::function<std::string()> m_FullPath;

    CSetupTransaction& Transaction() { return m_Transaction; }
    CRemoteSetupHost& Host() { return m_Host; }
    ISetupUnitTree& Units() { return m_Units; }
    void SetStillFetch(IChannelStillFetch* fetch) { m_pStills = fetch ? fetch : &m_Fetch; }
    CChannelImageFetch& StillFetch() { return m_Fetch; }
    const CChannelStills& Stills() const { return m_Stills; }
    // Pauses the render and live threads while the stills are fetched; set by the main dialog.
    std::function<void(bool)> m_SetRenderPaused;
    // The dialog the session opens; MakeDVRMenu1Factory by default.
    void SetDialogFactory(RemoteSetupDialogFactory factory) { m_Factory = std::move(factory); }

private:
    CConnTreeSetupUnits m_Units;
    CSetupHttpTransport m_Transport;
    CSetupUiWaits m_Waits;
    CSetupTransaction m_Transaction;
    CRemoteSetupHost m_Host;
    CChannelStills m_Stills;
    CChannelImageFetch m_Fetch;
    IChannelStillFetch* m_pStills = &m_Fetch;
    RemoteSetupDialogFactory m_Factory;
    QWidget* m_pParent;
};
