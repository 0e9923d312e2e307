// The remote setup dialog on the offscreen platform against the simulator.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <filesystem>

#include "addressbook/ui/UnitLoginDlg.h"
#include "platform/Settings.h"
#include "setup/SetupDialogLayout.h"
#include "setup/SetupHttpTransport.h"
#include "setup/SetupTransaction.h"
#include "setup/ui/DVRMenu1.h"
#include "setup/ui/RemoteSetupLauncher.h"
#include "tests/common/TestApplication.h"
#include "tests/setup/SetupFakes.h"
#include "tests/setup/SimLobby.h"
#include "tools/dvrsim/SimServer.h"
#include "tools/dvrsim/SimSetupStore.h"

namespace {
// An absent label gives a marker text, so the comparison in the caller fails with a readable value
// and no null pointer is followed.
QString StaticText(QWidget& w, const char* name) {
    auto* l = w.findChild<QLabel*>(name);
    return l ? l->text() : QStringLiteral("<missing>");
}
}  // namespace

TEST(SetupDialogUi, OpensAgainstTheSimulatorShowsSystemInformationAndUpdatesTelemetry) {
    App();
    CSimLobby lobby(1610);
    std::string err;
    ASSERT_TRUE(lobby.Start(err)) << err;
    CSimSetupStore& store = lobby.unit.State<CSimSetupStore>();
    CNoChannelStills stills;
    std::vector<std::string> shownMessages;
    bool ran = false;

    // The session calls this factory while Run is under way. The lambdas hold references to locals
    // of the test, which is sound because Run returns before those locals go out of scope.
    CRemoteSetupSession session(lobby.host, lobby.tree, lobby.tx, stills, [&](ISetupOwner& owner, int site, int u,
                                                                              int perm, const SetupUnitView& view) {
        auto* dlg = new CDVRMenu1(owner, site, u, perm, view, nullptr, &lobby.waits);
        dlg->SetLanguageId(0x0409);
        dlg->SetMessageSink([&](int, const std::string& t) { shownMessages.push_back(t); });
        // The checks are queued, not run here: they start once an event loop is running for the
        // finished dialog. With dlg as the context object, they are dropped if the dialog is
        // destroyed first.
        QTimer::singleShot(0, dlg, [&, dlg] {
            ran = true;
            // Closes the dialog however the checks below end.
            struct Closer {
                CDVRMenu1* d;
                // A failed ASSERT returns from the lambda early. The destructor still rejects the
                // dialog then, so Run can come back and the test ends.
                ~Closer() { d->reject(); }
            } closer{dlg};
            EXPECT_EQ(dlg->windowTitle(), "Remote Setup - Lobby");
            EXPECT_EQ(dlg->Sheet().count(), 10);
            EXPECT_EQ(dlg->Sheet().tabText(6), "System Information");
            EXPECT_EQ(dlg->Sheet().tabText(7), "Telemetry Control");
            dlg->Sheet().SetActivePage(6);
            // The dialog is the 640 x 748 page area plus 24 and 80, that is 664 x 828. These sums
            // go with the language id set above.
            EXPECT_EQ(dlg->size(), QSize(640 + 24, 748 + 80));

            CSystemInfo& sys = dlg->SysInfo();
            EXPECT_EQ(StaticText(sys, "static1315"), "Quelt DVR-16");
            EXPECT_EQ(StaticText(sys, "static1316"), "Digital Video Recorder");
            EXPECT_EQ(StaticText(sys, "static1317"), "2.04");
            EXPECT_EQ(StaticText(sys, "static1318"), "1.123");
            // Pending layout and paint events are handled first so that the picture shows the page
            // just activated.
            QApplication::processEvents();
            QImage shot = dlg->grab().toImage();
            const char* dir = std::getenv("QDVR_BINARY_DIR");
            QString path = QString::fromLocal8Bit(dir ? dir : ".") + "/setup_system_information.png";
            EXPECT_TRUE(shot.save(path)) << path.toStdString();

            // Telemetry: one click up on the address, then Update.
            dlg->Sheet().SetActivePage(7);
            CTelemetrySetup& tel = dlg->TelemetrySetup();
            EXPECT_EQ(StaticText(tel, "static1407"), "PTZ Pelco-D");
            auto* baud = tel.findChild<QComboBox*>("combo1399");
            ASSERT_NE(baud, nullptr);
            EXPECT_EQ(baud->currentText(), "9600 bps");
            // The baud rate is shown but cannot be edited.
            EXPECT_FALSE(baud->isEnabled());
            QApplication::processEvents();
            EXPECT_TRUE(dlg->grab().toImage().save(QString::fromLocal8Bit(dir ? dir : ".") + "/setup_telemetry.png"));
            auto* spin = tel.findChild<QSpinBox*>("edit1398");
            ASSERT_NE(spin, nullptr);
            EXPECT_EQ(spin->text(), "1");
            spin->stepUp();
            EXPECT_EQ(spin->text(), "2");
            // Drops the frames recorded while the dialog opened and read its pages, leaving only
            // those of the Update.
            store.ClearTranscript();
            dlg->OnUpdate();
            std::vector<std::string> sets;
            for (const auto& f : store.Transcript()) sets.push_back(f.strKind + ":" + f.strData);
            // The block travels between a start frame and a completion frame. In 72 02 02 03 79
            // the block code is followed by the data length, the two data bytes and the sum of all
            // bytes before: 0x72 + 2 + 2 + 3 = 0x79.
            EXPECT_EQ(sets, (std::vector<std::string>{"Set:960096", "Set:7202020379", "Set:980098"}));
            // The unit keeps the two data bytes alone; the first is the new address.
            EXPECT_EQ(store.Block(0x72), (std::vector<uint8_t>{2, 3}));
            // The recorder is not cleared in this test, so the exact list also shows that opening
            // the dialog and changing pages asked it for no wait.
            EXPECT_EQ(lobby.waits.waits, (std::vector<int>{2000, 3000}));

            // A refused Set shows the composed error with the tab text.
            store.SetFault(0x72, SimSetupFault::NoOk);
            // The same values are sent again; only the fault set on block 0x72 makes this Update
            // differ from the first.
            dlg->OnUpdate();
            ASSERT_EQ(shownMessages.size(), 1u);
            // The first 29 characters are the heading line with its line break. The text after it
            // is left open.
            EXPECT_EQ(shownMessages[0].substr(0, 29), "[ Telemetry Control Error. ]\n");
        });
        // Ownership passes to the session here, before the queued checks run; they use the raw
        // pointer only while the dialog is being shown.
        return std::unique_ptr<IRemoteSetupDialog>(dlg);
    });
    EXPECT_EQ(session.Run(0, 0), CRemoteSetupSession::Outcome::Shown);
    // Without this the test would pass with no check made if the queued lambda did not run.
    EXPECT_TRUE(ran);
    EXPECT_EQ(store.Transcript().back().strKind, "Close");
    // The refused Set was reported through the dialog's own sink, so the host must have nothing to
    // show.
    EXPECT_TRUE(lobby.host.messages.empty());
}

TEST(SetupDialogUi, LayoutByLanguage) {
    SetupDialogLayout en = ComputeSetupDialogLayout(0x0809, 640, 748);
    EXPECT_TRUE(en.changed);
    EXPECT_EQ(en.dialogWidth, 664);
    // 763 is 15 below the 748 high page area, whereas the Korean layout next puts the button
    // inside that height.
    EXPECT_EQ(en.updateY, 763);
    SetupDialogLayout ko = ComputeSetupDialogLayout(0x0412, 640, 748);
    EXPECT_EQ(ko.dialogHeight, 788);
    EXPECT_EQ(ko.updateY, 718);  // 30 above the template's bottom, inside the enlarged dialog
    EXPECT_EQ(ko.closeX, 466);
    EXPECT_EQ(ComputeSetupDialogLayout(0x0411, 640, 748).sheetWidth, 760);
    EXPECT_FALSE(ComputeSetupDialogLayout(0x0413, 640, 748).changed);  // Dutch: as the template
    // 0x4009 has the same primary language bits as 0x0809, which are English, yet keeps the
    // template. The layout therefore cannot be chosen from those low bits alone.
    EXPECT_FALSE(ComputeSetupDialogLayout(0x4009, 640, 748).changed);
    App();
    EXPECT_EQ(CDVRMenu1::LanguageIdOf(QLocale(QLocale::Korean, QLocale::SouthKorea)), 0x0412);
    EXPECT_EQ(CDVRMenu1::LanguageIdOf(QLocale(QLocale::English, QLocale::UnitedKingdom)), 0x0809);
    // The territory counts as well as the language, here Taiwan for Chinese.
    EXPECT_EQ(CDVRMenu1::LanguageIdOf(QLocale(QLocale::Chinese, QLocale::Taiwan)), 0x0404);
}

TEST(SetupDialogUi, NewCredentialsFromTheUnitLoginDialogCarryTheWholeSetup) {
    App();
    CSimServer sim;
    CSimUnit& unit = AddLobby(sim, 920);
    std::string err;
    ASSERT_TRUE(sim.Start(err)) << err;
    CSimSetupStore& store = unit.State<CSimSetupStore>();

    // The process id in the name keeps test runs at the same time out of each other's settings and
    // address book.
    auto dir = std::filesystem::temp_directory_path() / ("qdvr-setup-ui-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    CSettingsStore settings((dir / "settings.ini").string());
    CAddressBook book(dir.string(), settings);
    UnitInfo entry;
    entry.unitDesc = "Lobby";
    entry.address = unit.Host();
    entry.port = unit.Port();
    entry.unitId = "admin";
    // This password differs from the one typed into the login dialog below. It is stored in the
    // address record and in the connection unit, and both copies must be replaced.
    entry.unitPassword = "old";
    // The blank record in front makes the position matter: the new password has to reach index 1
    // and leave index 0 empty.
    book.m_UnitRecArray = {UnitInfo{}, entry};
    ConnSite site;
    site.name = "Main";
    ConnUnit cu;
    cu.name = "Lobby";
    cu.host = unit.Host();
    cu.port = unit.Port();
    cu.unitId = "admin";
    cu.unitPassword = "old";
    site.units.push_back(cu);
    book.m_ConnSiteArray = {site};
    book.m_nClientPermission = 15;

    DvrModelState model;
    CRemoteSetupLauncher launcher(book, model, nullptr);
    std::vector<int> messages;
    launcher.Host().m_MessageSink = [&](int id, const std::string&) { messages.push_back(id); };
    int loginDialogs = 0;
    std::string shownModel;
    QTimer poll;
    QElapsedTimer since;
    since.start();
    // Run blocks in the modal loops of the dialogs, so the test answers them from a timer that
    // fires inside those loops. Each tick looks at the type of the active modal window and does
    // the step that fits it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (since.elapsed() > 15000) {  // never hang on a dialog nobody answers
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
            return;
        }
        if (auto* login = qobject_cast<CUnitLoginDlg*>(modal)) {
            ++loginDialogs;
            login->UserIdEdit()->setText("admin");
            login->PasswordEdit()->setText("1234");
            // Accepting ends this dialog, so a later tick does not count it again and can go on to
            // find the setup dialog.
            login->accept();
        } else if (auto* dlg = qobject_cast<CDVRMenu1*>(modal)) {
            dlg->Sheet().SetActivePage(6);
            shownModel = StaticText(dlg->SysInfo(), "static1315").toStdString();
            dlg->reject();
        }
    });
    // The timer has to be running before Run is called, because Run does not return until the
    // dialogs are answered.
    poll.start(20);
    EXPECT_EQ(launcher.Run(0, 0), CRemoteSetupSession::Outcome::Shown);
    poll.stop();

    // One login must be enough for the whole setup, including the pages read after it.
    EXPECT_EQ(loginDialogs, 1);
    EXPECT_EQ(shownModel, "Quelt DVR-9");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(book.m_UnitRecArray[1].unitPassword, "1234");
    EXPECT_EQ(book.m_UnitRecArray[0].unitPassword, "");
    EXPECT_EQ(book.m_ConnSiteArray[0].units[0].unitPassword, "1234");
    // The test left the ready flag and the model code unset in the connection unit; a successful
    // setup fills them in.
    EXPECT_EQ(book.m_ConnSiteArray[0].units[0].unitReady, 1);
    EXPECT_EQ(book.m_ConnSiteArray[0].units[0].modelCode, 920);
    auto frames = store.Transcript();
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(frames.front().strKind, "Connect");
    EXPECT_EQ(frames.back().strKind, "Close");
    // This covers the first Connect too, so no recorded frame may stem from an attempt with the
    // old password.
    for (const auto& f : frames) EXPECT_TRUE(f.bAuthorized) << f.strKind << f.strData;
    std::filesystem::remove_all(dir);
}
