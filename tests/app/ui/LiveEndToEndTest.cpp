// The live road end to end: the real window with its accounts and live
// links, logged in on a demo-like profile; a site is connected from the Live
// page and every channel's decoded field shows in its own cell of the grab.
#include <QDrag>
#include <QImage>
#include <QTabWidget>
#include <QTreeWidget>
#include <chrono>
#include <set>

#include "addressbook/AddressBook.h"
#include "addressbook/PasswordHash.h"
#include "app/MyPellamApp.h"
#include "app/ui/AddressBookLink.h"
#include "app/ui/LiveLink.h"
#include "app/ui/MyPellamDlg.h"
#include "app/ui/SkinArt.h"
#include "dvr/ui/PageLive.h"
#include "platform/DataFiles.h"
#include "platform/LanguageFile.h"
#include "platform/ProcessGlobals.h"
#include "platform/StringTable.h"
#include "tests/app/ui/UiTestEnv.h"
#include "tests/app/ui/WindowTestGuard.h"
#include "tests/dvr/SimFixture.h"
#include "uikit/MessageBox.h"

namespace {
// An empty-band field decodes to grey 130.
constexpr QRgb kDecodedGrey = 0x828282u;

struct LiveEndToEnd : SimFixture {
    LiveEndToEnd() {
        UiApp();
        SetMinimalPasswordHashCost();
        SetMessageBoxHandler([this](const QString& t, MessageIcon) { m_Boxes.push_back(t); });
    }
    ~LiveEndToEnd() override { CStringTable::Current().UseEnglish(); }
    CWindowTestGuard m_Guard;
    std::vector<QString> m_Boxes;

    // The demo's two sites: Front (a 16- and a 9-channel unit), Tower (four 16s).
    void WriteBook(const std::string& data, CSettingsStore& settings, std::string& adminPw) {
        CAddressBook setup(data, settings);
        setup.LoadUserFile();
        adminPw = setup.DefaultAdminPassword();
        const std::vector<std::pair<std::string, std::vector<int>>> sites = {{"Front", {0, 1}},
                                                                             {"Tower", {2, 3, 4, 5}}};
        for (const auto& [name, units] : sites) {
            SiteInfo site;
            site.name = name;
            for (int i : units) {
                UnitInfo u;
                u.unitDesc = name + " " + std::to_string(i);
                u.address = "127.0.0.1";
                u.port = sim.Unit(static_cast<size_t>(i)).Port();
                u.unitId = "admin";
                u.unitPassword = "1234";
                u.watchOption = 0;
                u.uniqueIden = i + 1;
                setup.m_UnitRecArray.push_back(u);
                site.unitAddresses.push_back(u.address);
                site.unitPorts.push_back(u.port);
                site.uniqueIden.push_back(u.uniqueIden);
            }
            setup.m_SiteRecArray.push_back(site);
        }
        setup.m_strUserName = setup.m_strAdminName;
        ASSERT_TRUE(setup.SaveAddressFile());
        ASSERT_TRUE(setup.SaveUserFile());
    }
};

QTreeWidgetItem* SiteItem(CPageLive& page, const QString& name) {
    QTreeWidgetItem* root = page.Tree()->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
        if (root->child(i)->text(0) == name) return root->child(i);
    return nullptr;
}

// Cells of the window's grab whose centre shows the decoded grey.
int GreyCells(CMyPellamDlg& dlg, const QImage& img, int cells) {
    const int n = CVideoScreen::CellsPerRow(cells);
    int grey = 0;
    for (int i = 0; i < cells; ++i) {
        const CellRect r = dlg.VideoScreen().GetCellRect(n, i / n, i % n);
        const QPoint p = dlg.VideoScreen().mapTo(&dlg, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        grey += (img.pixel(p) & 0xFFFFFFu) == kDecodedGrey;
    }
    return grey;
}
}  // namespace

TEST_F(LiveEndToEnd, SitesConnectedFromTheLivePageShowEveryChannelInItsCell) {
    // Paced like units (2 ms a field, 500 a second each), as the demo's are.
    std::string config;
    for (int i = 0; i < 6; ++i) config += std::string("[unit]\nfield_interval_ms=2\n") + (i == 1 ? "model=910\n" : "");
    Start(config);
    const std::string root = UiTestRoot();
    const std::string data = JoinPath(root, "data-live-e2e");
    MakeDirectories(data);
    CSettingsStore settings(JoinPath(root, "live-e2e.ini"));
    std::string adminPw;
    WriteBook(data, settings, adminPw);

    CLanguageFile ko;
    std::string err;
    ASSERT_TRUE(ko.Load(JoinPath(ResourceDirectory(), "Korean.lng"), &err)) << err;
    for (int lang = 0; lang < 2; ++lang) {
        SCOPED_TRACE(lang ? "Korean" : "English");
        if (lang == 1) CStringTable::Current().UseLanguage("Korean", ko);
        CMyPellamApp app(settings, ResourceDirectory());
        CAddressBook book(data, settings);
        CAddressBookLink accounts(book);
        CLiveLink live(book);
        CMainDialogHooks hooks;
        hooks.pAccounts = &accounts;
        CMyPellamDlg dlg(app, hooks);
        accounts.Attach(dlg);
        live.Attach(dlg);
        dlg.SetLoginDialog([&](CMyPellamDlg&) { return book.Login(book.m_strAdminName, adminPw) == 1; });
        ASSERT_TRUE(dlg.OnInitDialog());
        dlg.resize(1100, 800);
        dlg.show();
        ASSERT_TRUE(WaitUntil([&] { return dlg.StartupLoginCount() == 1; }));
        ASSERT_TRUE(book.IsLoggedIn());
        CPageLive* page = live.Page();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(dlg.TabSheet()->widget(0), page);
        EXPECT_EQ(dlg.TabSheet()->currentIndex(), 0);
        ASSERT_TRUE(WaitUntil([&] { return SiteItem(*page, "Front") != nullptr; }));
        ASSERT_NE(SiteItem(*page, "Tower"), nullptr);

        struct Case {
            const char* site;
            int cells, channels;
        } cases[] = {{"Front", 36, 25}, {"Tower", 64, 64}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.site);
            QTreeWidgetItem* item = SiteItem(*page, c.site);
            page->Tree()->setCurrentItem(item);
            page->OnConnect();
            EXPECT_TRUE(m_Boxes.empty());
            ASSERT_EQ(dlg.VideoScreen().GetDivision(), c.cells);
            // The site's units are live in the tree, with their channels.
            item = SiteItem(*page, c.site);
            ASSERT_NE(item, nullptr);
            int channelItems = 0;
            for (int u = 0; u < item->childCount(); ++u) {
                EXPECT_EQ(item->child(u)->icon(0).isNull(), false);
                channelItems += item->child(u)->childCount();
            }
            EXPECT_EQ(channelItems, c.channels);
            QImage img;
            int grey = 0;
            WaitUntil(
                [&] {
                    img = dlg.grab().toImage();
                    grey = GreyCells(dlg, img, c.cells);
                    return grey == c.channels;
                },
                15000);
            const std::string png = JoinPath(QDVR_TEST_OUTPUT_DIR, std::string("live-e2e-") + c.site +
                                                                      (lang ? "-Korean.png" : "-English.png"));
            img.save(QString::fromStdString(png));
            EXPECT_EQ(grey, c.channels) << png;
        }
        // While live the screen shows our play cursor; a viewed channel drags
        // with the cursor that says it will drop, the root with the one that
        // says it will not.
        const qreal dpr = dlg.devicePixelRatioF();
        const QImage playCursor = SkinArt::Picture(IDC_PLAY_CURSOR, dpr).toImage();
        EXPECT_TRUE(WaitUntil([&] { return dlg.Screen()->cursor().pixmap().toImage() == playCursor; }, 2000));
        const QImage drop = SkinArt::Picture(IDC_DROP_CURSOR, dpr).toImage();
        const QImage noDrop = SkinArt::Picture(IDC_NO_DROP_CURSOR, dpr).toImage();
        struct DragCase {
            QTreeWidgetItem* item;
            const QImage& overScreen;
        } drags[] = {{SiteItem(*page, "Tower")->child(0)->child(3), drop}, {page->Tree()->topLevelItem(0), noDrop}};
        for (const DragCase& d : drags) {
            std::unique_ptr<QDrag> drag(page->MakeDrag(d.item));
            EXPECT_EQ(drag->dragCursor(Qt::MoveAction).toImage(), d.overScreen) << d.item->text(0).toStdString();
            EXPECT_EQ(drag->dragCursor(Qt::IgnoreAction).toImage(), noDrop);
        }
        // A click moves the live focus to the channel of the cell; a double
        // click shows it alone.
        const CellRect r = dlg.VideoScreen().GetCellRect(8, 2, 5);  // cell 21: the second unit's channel 5
        const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        QTest::mouseClick(dlg.Screen(), Qt::LeftButton, {}, centre);
        EXPECT_EQ(dlg.m_nFocusUnit.load(), 1);
        EXPECT_EQ(dlg.m_nFocusChannel.load(), 5);
        QTest::mouseDClick(dlg.Screen(), Qt::LeftButton, {}, centre);
        EXPECT_EQ(dlg.VideoScreen().GetDivision(), 1);
        EXPECT_EQ(dlg.VideoScreen().GetUnitScreenPosition(1, 5), 0);
        // The root's Disconnect ends it all, and the tree shows no unit live.
        page->Tree()->setCurrentItem(page->Tree()->topLevelItem(0));
        page->OnConnect();
        EXPECT_FALSE(dlg.IsConnected());
        EXPECT_EQ(dlg.Live().OpenSlotCount(), 0);
        EXPECT_EQ(SiteItem(*page, "Tower")->child(0)->childCount(), 0);
        dlg.close();
    }
}
