// Quelt DVR Client.
#include <QApplication>
#include <csignal>

#include "addressbook/AddressBook.h"
#include "app/MyPellamApp.h"
#include "app/ui/AddressBookLink.h"
#include "app/ui/AppResources.h"
#include "app/ui/EventWatchLink.h"
#include "app/ui/LiveLink.h"
#include "app/ui/StartupUi.h"
#include "platform/DataFiles.h"

int main(int argc, char** argv) {
    CMyPellamApp& app = CMyPellamApp::Instance();
    // A second copy ends at once: no message, no window.
    if (!app.ClaimSingleInstance()) return 0;
    // A peer that closes a connection must not end the program.
    std::signal(SIGPIPE, SIG_IGN);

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
    CStartupUi ui(app, hooks, [&](CMyPellamDlg& dlg) {
        accounts.Attach(dlg);
        events.Attach(dlg);
        live.Attach(dlg, events);
    });
    return app.InitInstance(ui, CStringTable::Current());
}
