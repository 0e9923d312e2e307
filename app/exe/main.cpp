// Quelt DVR Client.
#include <QApplication>
#include <csignal>

#include "app/MyPellamApp.h"
#include "app/ui/AppResources.h"
#include "app/ui/ClientLinks.h"
#include "app/ui/MyPellamDlg.h"
#include "app/ui/StartupUi.h"
#include "platform/DataFiles.h"
#include "platform/DescriptorLimit.h"
#include "platform/RawDisk.h"
#include "platform/StringTable.h"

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

    // Every subsystem's link, made and attached in one order.
    CClientLinks links(DataDirectory(), app.Settings(), DiskImagesFromArgs(argc, argv));
    CStartupUi ui(app, links.Hooks(), [&links](CMyPellamDlg& dlg) { links.Attach(dlg); });
    return app.InitInstance(ui, CStringTable::Current());
}
