// Quelt DVR Client.
#include <QApplication>
#include <csignal>

#include "addressbook/AddressBook.h"
#include "addressbook/ui/AddressBookCommands.h"
#include "app/MyPellamApp.h"
#include "app/ui/AddressBookLink.h"
#include "app/ui/AppResources.h"
#include "app/ui/DiskLink.h"
#include "app/ui/EventWatchLink.h"
#include "app/ui/MainMenu.h"
#include "app/ui/MyPellamDlg.h"
#include "app/ui/LiveLink.h"
#include "app/ui/StartupUi.h"
#include "platform/DataFiles.h"
#include "platform/DescriptorLimit.h"
#include "platform/RawDisk.h"

int main(int argc, char** argv) {
    CMyPellamApp& app = CMyPellamApp::Instance();
    // A second copy ends at once: no message, no window.
    if (!app.ClaimSingleInstance()) return 0;
    // A peer that closes a connection must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    // Every descriptor the system allows: the watch port's cap is sized by it.
    RaiseDescriptorLimit();

    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quelt DVR Client"));
    InitAppResources();

    // Each subsystem fills its hook here as it joins the program.
    CMainDialogHooks hooks;
    CAddressBook book(DataDirectory(), app.Settings());
    CAddressBookLink accounts(book);
    hooks.pAccounts = &accounts;
    CEventWatchLink events(book, app.Settings());
    hooks.pEvents = &events;
    CLiveLink live(book);
    // Raw DVR disks; --disk-image PATH adds an image file to the scan.
    CDiskLink disks(app.Settings(), DiskImagesFromArgs(argc, argv));
    CMainMenu menu(accounts, &events);
    CMainMenu::Entries& entries = menu.EntryPoints();
    entries.unitDialog = RunUnitDialog;
    entries.siteDialog = RunSiteDialog;
    entries.addUser = RunAddUserDialog;
    entries.changePassword = RunChangePasswordDialog;
    entries.userManagement = RunUserManageDialog;
    entries.userPermission = RunUserPermissionDialog;
    entries.ptz = [&live](int button, bool down) {
        if (CPtzControl* ptz = live.Ptz()) down ? ptz->OnButtonDown(button) : ptz->OnButtonUp(button);
    };
    CStartupUi ui(app, hooks, [&](CMyPellamDlg& dlg) {
        accounts.Attach(dlg);
        events.Attach(dlg);
        menu.Attach(dlg);
        live.Attach(dlg, events);
        disks.Attach(dlg, menu);
        entries.fullScreen = [&dlg](bool enter, bool secondSize) {
            if (enter) dlg.OnFullScreen(secondSize ? ID_FULL_SCREEN2 : ID_FULL_SCREEN);
            else dlg.LeaveFullScreen();
        };
    });
    return app.InitInstance(ui, CStringTable::Current());
}
