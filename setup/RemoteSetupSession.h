#pragma once
// The remote setup of one unit from the Live page's tree: log-in (with the
// DVR Unit Login dialog on refusal), model query, the setup session, the
// channel stills, every page read in sheet order, the modal dialog, and the
// closing "Close", which goes out whenever the session was opened.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "setup/SetupOwner.h"
#include "setup/SetupPageModel.h"
#include "setup/SetupUnit.h"

// What the remote setup needs of the main dialog and the address book.
class IRemoteSetupHost {
public:
    // Log-in results.
    static constexpr int kConnectFail = 0;
    static constexpr int kConnectUnauthorized = 1;
    static constexpr int kConnectSuccess = 2;

    virtual ~IRemoteSetupHost() = default;
    // First address-book entry with this address and port: its index and
    // credentials, or -1 (credentials left empty).
    virtual int FindAddressBookEntry(const std::string& host, int port, std::string& userId, std::string& password) = 0;
    virtual void StoreAddressBookCredentials(int entry, const std::string& userId, const std::string& password) = 0;
    // Log-in at the unit's base address "http://host:port".
    virtual int Authenticate(const std::string& address, const std::string& userId, const std::string& password) = 0;
    // The DVR Unit Login dialog; true when the operator confirmed.
    virtual bool RunUnitLogin(const std::string& address, std::string& userId, std::string& password) = 0;
    // Model query and live connect of the unit; true on success.
    virtual bool LocalInitLive(int site, int unit) = 0;
    virtual void StopLocalPlayback() = 0;
    virtual int GetClientPermission() = 0;
    // A message box with the exclamation icon.
    virtual void ShowMessage(int stringId, const std::string& text) = 0;
};

// One still picture per channel for the motion-area editor, fetched before
// the dialog opens.
class IChannelStillFetch {
public:
    virtual ~IChannelStillFetch() = default;
    virtual void FetchChannelImages(int site, int unit) = 0;
};

// Until the still fetch exists the pages open with the pictures the screen has.
class CNoChannelStills : public IChannelStillFetch {
public:
    void FetchChannelImages(int, int) override {}
};

// The dialog as the session sees it.
class IRemoteSetupDialog {
public:
    virtual ~IRemoteSetupDialog() = default;
    virtual std::vector<CSetupPageModel*> Pages() = 0;  // sheet order
    virtual void RunModal() = 0;
};

using RemoteSetupDialogFactory = std::function<std::unique_ptr<IRemoteSetupDialog>(
    ISetupOwner& owner, int site, int unit, int clientPermission, const SetupUnitView& unitView)>;

// The log-in the remote setup and the Log View share: the address book's
// credentials first, else those of the DVR Unit Login dialog, which are
// stored for the entry and the tree's unit once the unit accepts them.
enum class SetupLogin { Accepted, AcceptedAtOnce, Failed, Cancelled, Refused };
SetupLogin LogInToSetupUnit(IRemoteSetupHost& host, ISetupUnitTree& units, int site, int unit,
                            const SetupUnitView& u, const std::string& address);

class CRemoteSetupSession {
public:
    enum class Outcome {
        NoUnit,          // no such unit in the tree
        LoginFailed,     // the unit did not answer the log-in; nothing shown
        LoginCancelled,  // the DVR Unit Login dialog was cancelled or left empty
        LoginRefused,    // the new credentials were refused too (41549)
        NotReady,        // the model query never succeeded (41453)
        ConnectFailed,   // "Connect:000" not answered "OK" (41453)
        PageReadFailed,  // a page could not be read (41481); "Close" sent
        Shown,           // the dialog ran; "Close" sent
    };

    CRemoteSetupSession(IRemoteSetupHost& host, ISetupUnitTree& units, ISetupOwner& owner, IChannelStillFetch& stills,
                        RemoteSetupDialogFactory factory);

    Outcome Run(int site, int unit);

private:
    IRemoteSetupHost& m_Host;
    ISetupUnitTree& m_Units;
    ISetupOwner& m_Owner;
    IChannelStillFetch& m_Stills;
    RemoteSetupDialogFactory m_Factory;
};
