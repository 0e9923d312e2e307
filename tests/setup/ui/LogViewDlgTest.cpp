// The Log View against the simulator: from the Live page's entry through the
// search, paging, Log Save and Playback, with the setup session around it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <filesystem>

#include "setup/LogViewSession.h"
#include "setup/SetupHttpTransport.h"
#include "setup/SetupTransaction.h"
#include "setup/ui/LogViewDlg.h"
#include "tests/common/TestApplication.h"
#include "tests/setup/SetupFakes.h"
#include "tools/dvrsim/SimServer.h"
#include "tools/dvrsim/SimSetupStore.h"
#include "uikit/MessageBox.h"

TEST(LogViewDlg, SearchPagesSavesAndPlaysBackAnEventFromTheSimulator) {
    App();
    CSimServer sim;
    SimUnitConfig cfg;
    cfg.strName = "Lobby";
    CSimUnit& unit = sim.AddUnit(cfg);
    std::string err;
    ASSERT_TRUE(sim.Start(err)) << err;
    CSimSetupStore& store = unit.State<CSimSetupStore>();
    CFakeUnitTree tree;
    tree.units[{0, 0}] = {"Lobby/../x", unit.Host(), unit.Port(), "admin", "1234", 1610, 1};
    CSetupHttpTransport http;
    CSetupTransaction tx(tree, http);
    CAdminSetupHost host;
    std::vector<QString> boxes;
    SetMessageBoxHandler([&](const QString& t, MessageIcon) { boxes.push_back(t); });
    const auto dir = std::filesystem::temp_directory_path() / ("qdvr-logview-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    bool ran = false;

    CLogViewSession session(host, tree, tx, [&](ISetupOwner& owner, int site, int u, const SetupUnitView& view,
                                                LogViewChoice& choice) {
        CLogViewDlg dlg(owner, site, u, view.name, 0);
        dlg.m_strFolder = dir.string();
        QTimer::singleShot(0, &dlg, [&] {
            ran = true;
            EXPECT_EQ(dlg.windowTitle(), "Log View - Lobby/../x");
            dlg.StartDate()->setDate(QDate(2024, 3, 1));
            dlg.OnLogSearch();
            QTreeWidget* list = dlg.List();
            ASSERT_EQ(list->topLevelItemCount(), 16);
            // Newest first: record 15 of the log, 15 x 37 minutes after midnight.
            EXPECT_EQ(list->topLevelItem(0)->text(0), "2024/03/01-09:15:15");
            EXPECT_EQ(list->topLevelItem(15)->text(0), "2024/03/01-00:00:00");
            dlg.OnLogNext();
            EXPECT_EQ(list->topLevelItemCount(), 32);
            EXPECT_EQ(dlg.Log().CurrentPage(), 1);
            dlg.OnLogPrevious();
            EXPECT_EQ(dlg.Log().CurrentPage(), 0);
            EXPECT_EQ(list->topLevelItemCount(), 32);  // page 0 was loaded: no request

            // Log Save: both disks into the folder, under a name that is safe.
            boxes.clear();
            dlg.OnLogSave();
            EXPECT_EQ(boxes.size(), 1u);  // the question only
            EXPECT_TRUE(std::filesystem::exists(dir / "Lobby_.._x_1.log"));
            EXPECT_TRUE(std::filesystem::exists(dir / "Lobby_.._x_2.log"));

            // Playback without a row asks for one; with one it ends the dialog.
            list->clearSelection();
            boxes.clear();
            dlg.OnPlayback();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], "Select a log first.");
            list->topLevelItem(0)->setSelected(true);
            dlg.OnPlayback();
        });
        if (dlg.exec() != QDialog::Accepted) return false;
        choice = dlg.Choice();
        return true;
    });
    EXPECT_EQ(session.Run(0, 0), CLogViewSession::Outcome::Playback);
    SetMessageBoxHandler({});
    EXPECT_TRUE(ran);
    EXPECT_EQ(session.Choice().time, "20240301190731");  // newest of the two loaded pages
    EXPECT_EQ(session.Choice().motion, 0);
    EXPECT_TRUE(session.LoggedInAtOnce());
    const auto frames = store.Transcript();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames.front().strKind, "Connect");
    EXPECT_EQ(frames.back().strKind, "Close");
    std::filesystem::remove_all(dir);
}
