/*
 * Creates the subsystem links, fills the hooks and menu entries that join them, and plugs them
 * into the main dialog. The constructor wires what needs no window; Attach does the rest and must
 * run before the dialog initialises. Links refer to each other by reference, so their lifetimes
 * depend on the member order in the class.
 */
#include "app/ui/ClientLinks.h"

#include "addressbook/ui/AddressBookCommands.h"
#include "app/ui/MyPellamDlg.h"
#include "platform/CommandIds.h"

// Members are built in the order the class declares them, not the order of this list. Each link
// handed to another here must stay declared before its user.
CClientLinks::CClientLinks(const std::string& dataDir, CSettingsStore& settings, std::vector<std::string> diskImages)
    : m_Book(dataDir, settings),
      m_Accounts(m_Book),
      m_Events(m_Book, settings),
      m_Live(m_Book),
      m_RecordedPages(m_Book, m_Live),
      m_RecordedDialogs(m_Book),
      m_Disks(settings, std::move(diskImages)),
      m_Menu(m_Accounts, &m_Events),
      m_MediaJoin(m_Recorded, m_RecordedPages) {
    m_Hooks.pAccounts = &m_Accounts;
    m_Hooks.pEvents = &m_Events;
    CMainMenu::Entries& entries = m_Menu.EntryPoints();
    entries.unitDialog = RunUnitDialog;
    entries.siteDialog = RunSiteDialog;
    entries.addUser = RunAddUserDialog;
    entries.changePassword = RunChangePasswordDialog;
    entries.userManagement = RunUserManageDialog;
    entries.userPermission = RunUserPermissionDialog;
    entries.ptz = [this](int button, bool down) {
        // The control is looked up at each press or release, and the button does nothing while
        // there is none.
        if (CPtzControl* ptz = m_Live.Ptz()) down ? ptz->OnButtonDown(button) : ptz->OnButtonUp(button);
    };
    entries.searchResults = [this] { m_Search.OnSearchResults(); };
}

void CClientLinks::Attach(CMyPellamDlg& dlg) {
    CMainMenu::Entries& entries = m_Menu.EntryPoints();
    m_Accounts.Attach(dlg);
    m_Events.Attach(dlg);
    m_Menu.Attach(dlg);
    // Live takes the event link, which has been attached to the dialog just before.
    m_Live.Attach(dlg, m_Events);
    m_Search.Attach(dlg);
    m_Recorded.Attach(dlg, entries);
    // These callbacks hold this object's address, which stays valid because the class cannot be
    // copied.
    m_Recorded.SetSearchHooks([this] { m_Search.OnPlaybackCommand(); }, [this] { m_Search.ClearSearchResults(); },
                              [this] { m_Search.RedrawSearchAreas(); });
    m_RecordedPages.Attach(dlg, m_Menu);
    m_MediaJoin.Attach();
    m_VideoClip.Attach(dlg, entries);
    m_RecordedDialogs.Attach(dlg, entries);
    m_Disks.Attach(dlg, m_Menu);
    m_MediaJoin.AttachDisks(m_Disks, dlg.Playback().Disks());
    // Holds the dialog by reference, so this entry must not be called after the dialog is gone.
    entries.fullScreen = [&dlg](bool enter, bool secondSize) {
        if (enter) dlg.OnFullScreen(secondSize ? ID_FULL_SCREEN2 : ID_FULL_SCREEN);
        else dlg.LeaveFullScreen();
    };
}
