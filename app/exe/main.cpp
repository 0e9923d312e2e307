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
#include "app/ui/MediaPageJoin.h"
#include "app/ui/MyPellamDlg.h"
#include "app/ui/LiveLink.h"
#include "app/ui/MotionSearchLink.h"
// Media and Playback pages, Download Location
#include "app/ui/RecordedPagesLink.h"
#include "app/ui/RecordedDialogsLink.h"  // Remote Download, Watermark Proof
#include "app/ui/StartupUi.h"
#include "app/ui/VideoClipLink.h"
#include "platform/DataFiles.h"
#include "platform/DescriptorLimit.h"
// Local recordings: File Open/Close, transport buttons and sliders.
#include "app/ui/RecordedLink.h"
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
    // Media and Playback pages, Download Location
    CRecordedPagesLink recordedPages(book, live);
    CRecordedDialogsLink recordedDialogs(book);  // Remote Download, Watermark Proof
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
    // Motion search: its commands, toolbar boxes, search areas and result thumbnails.
    CMotionSearchLink search;
    entries.searchResults = [&search] { search.OnSearchResults(); };
    // Local recordings: File Open/Close, transport buttons and sliders.
    CRecordedLink recorded;
    CMediaPageJoin mediaJoin(recorded, recordedPages);
    // Make Video Clip: its dialogs and the export's progress window.
    CVideoClipLink videoClip;
    CStartupUi ui(app, hooks, [&](CMyPellamDlg& dlg) {
        accounts.Attach(dlg);
        events.Attach(dlg);
        menu.Attach(dlg);
        live.Attach(dlg, events);
        search.Attach(dlg);
        recorded.Attach(dlg, entries);
        recorded.SetSearchHooks([&search] { search.OnPlaybackCommand(); }, [&search] { search.ClearSearchResults(); },
                                [&search] { search.RedrawSearchAreas(); });
        recordedPages.Attach(dlg, menu);
        mediaJoin.Attach();
        videoClip.Attach(dlg, entries);
        recordedDialogs.Attach(dlg, entries);
        disks.Attach(dlg, menu);
        mediaJoin.AttachDisks(disks, dlg.Playback().Disks());
        entries.fullScreen = [&dlg](bool enter, bool secondSize) {
            if (enter) dlg.OnFullScreen(secondSize ? ID_FULL_SCREEN2 : ID_FULL_SCREEN);
            else dlg.LeaveFullScreen();
        };
    });
    return app.InitInstance(ui, CStringTable::Current());
}
