/*
 * Runs CUnitDlgModel against a fake window and follows an edit from the typed field to everything
 * that depends on the unit. Moving between records checks and commits the one on screen to a
 * working list, and OnUpdate carries that list into the book, its site links, the connection tree
 * and the permission rows. The closing tests hand the result to FinishRecordEditor, which saves
 * and, when channels were closed, opens them again. The hook log shows the order of these steps.
 */
#include <map>

#include "addressbook/RecordEditorFinish.h"
#include "addressbook/UnitDlgModel.h"
#include "platform/StringIds.h"
#include "tests/addressbook/EditorFixture.h"

namespace {
// Behaves like the window: a control reports a change only when its content
// changes (bReports false: never, like a window that misses programmatic changes).
class CFakeUnitView : public IUnitDlgView {
public:
    // Passes through the same change reports a real window would send, so the model hears its own
    // values come back while it shows a record.
    void ShowRecord(const UnitInfo& rec) override {
        m_Shown = rec;
        Set(UnitField::Desc, rec.unitDesc);
        Set(UnitField::Address, rec.address);
        Set(UnitField::Notes, rec.notes);
        if (m_nPort != rec.port && m_bReports) m_pModel->OnPortChanged(rec.port);
        m_nPort = rec.port;
    }
    void ShowRecordNumber(int n) override { m_nNumber = n; }
    void ShowTotal(int n) override { m_nTotal = n; }
    void EnablePrev(bool b) override { m_bPrev = b; }
    void EnableNextNew(bool b) override { m_bNextNew = b; }

    // The administrator types into a field.
    void Type(UnitField f, const std::string& text) {
        m_Texts[f] = text;
        m_pModel->OnTextChanged(f, text);
    }

    CUnitDlgModel* m_pModel = nullptr;
    bool m_bReports = true;
    UnitInfo m_Shown;
    std::map<UnitField, std::string> m_Texts;
    int m_nPort = 0;
    int m_nNumber = 0, m_nTotal = 0;
    // Both start as true, so a test that finds them false knows the model switched them off.
    bool m_bPrev = true, m_bNextNew = true;

private:
    // The text is stored before the model is told, so showing it again from inside that call ends
    // at the comparison. A field not seen before counts as empty, so an empty text reports
    // nothing.
    void Set(UnitField f, const std::string& text) {
        if (m_Texts[f] == text) return;
        m_Texts[f] = text;
        if (m_bReports) m_pModel->OnTextChanged(f, text);
    }
};

class UnitDlgModelTest : public EditorModelFixture<CUnitDlgModel, CFakeUnitView> {};
}  // namespace

TEST_F(UnitDlgModelTest, AnEmptyBookOpensOnANewRecord) {
    auto m = Open();
    EXPECT_EQ(m_View.m_nNumber, 1);
    EXPECT_EQ(m_View.m_nTotal, 1);
    EXPECT_EQ(m_View.m_Shown.port, 80);
    // With options of 0 or 1, a sum of 3 means that all three start switched on.
    EXPECT_EQ(m_View.m_Shown.watchOption + m_View.m_Shown.connectOption + m_View.m_Shown.alarmOption, 3);
    EXPECT_FALSE(m_View.m_bPrev);
    EXPECT_FALSE(m_View.m_bNextNew);
    // The view starts with port 0 and so reports the 80 it is shown. Such a report during opening
    // must not count as an edit.
    EXPECT_FALSE(m->Modified());
}

TEST_F(UnitDlgModelTest, ADuplicateAddressIsRefusedWhateverThePort) {
    AddUnits(2);
    auto m = Open(1);
    m_View.Type(UnitField::Address, "10.0.0.0");
    // The port differs from that of the other unit, 80, and the address is refused all the same.
    m->OnPortChanged(8080);
    m->OnFirst();
    ASSERT_EQ(m_Prompts.m_Shown.size(), 1u);
    EXPECT_EQ(m_Prompts.m_Shown[0].id, IDS_ADDRESS_ALREADY_ADDED);
    EXPECT_EQ(m_Prompts.m_Shown[0].args, std::vector<std::string>{"10.0.0.0"});
    // A refused record stays on screen, so the move to the first record does not happen.
    EXPECT_EQ(m->CurrentIndex(), 1);
    // Update with it on screen stays open and writes nothing.
    EXPECT_FALSE(m->OnUpdate());
    EXPECT_EQ(Book().m_UnitRecArray[1].address, "10.0.0.1");
    // The refusal comes before any channel is closed or tree rebuilt.
    EXPECT_TRUE(m_Hooks.m_Log.empty());
}

TEST_F(UnitDlgModelTest, ValidationAndTheNewRecordOnTheWayBack) {
    AddUnits(1);
    auto m = Open();
    m->OnNew();
    // The new record sits one past the end, at index 1, while the working list still has a single
    // unit.
    EXPECT_EQ(m->CurrentIndex(), 1);
    EXPECT_EQ(m_View.m_nNumber, 2);
    // Backwards from an untouched new record: no check, nothing added.
    m->OnPrev();
    EXPECT_TRUE(m_Prompts.m_Shown.empty());
    EXPECT_EQ(m->Working().size(), 1u);
    m->OnNew();
    m_View.Type(UnitField::Desc, "Gate");
    m->OnNext();  // forwards checks: no address yet
    EXPECT_EQ(m_Prompts.Ids(), std::vector<uint32_t>{IDS_INVALID_IP_ADDRESS});
    m_View.Type(UnitField::Desc, "");
    m_View.Type(UnitField::Address, "10.1.1.1");
    m_Prompts.Clear();
    m->OnNext();
    EXPECT_EQ(m_Prompts.Ids(), std::vector<uint32_t>{IDS_INVALID_SITE_DESCRIPTION});
    // Last on a valid new record adds it and shows the record that was last before.
    m_View.Type(UnitField::Desc, "Gate");
    // The target is fixed before the new record is added: the last position was 0 then, so the
    // view goes to U0 and not to Gate at 1.
    m->OnLast();
    ASSERT_EQ(m->Working().size(), 2u);
    EXPECT_EQ(m->Working()[1].unitDesc, "Gate");
    EXPECT_EQ(m->Working()[1].uniqueIden, 1);
    EXPECT_EQ(m->CurrentIndex(), 0);
    EXPECT_EQ(m_View.m_Shown.unitDesc, "U0");
}

TEST_F(UnitDlgModelTest, AnAddedUnitKeepsItsIndexAndAReplacementGetsAFreshOne) {
    AddUnits(2);
    auto m = Open();
    m->OnNew();
    m_View.Type(UnitField::Desc, "New");
    m_View.Type(UnitField::Address, "10.9.9.9");
    m->OnPrev();
    ASSERT_EQ(m->Working().size(), 3u);
    // The fixture's last index is 1, so the first added unit gets 2 on commit.
    EXPECT_EQ(m->Working()[2].uniqueIden, 2);
    m->OnNext();
    EXPECT_EQ(m_View.m_Shown.unitDesc, "New");
    m->OnDelete();  // answered Yes
    m->OnNew();
    m_View.Type(UnitField::Desc, "Other");
    m_View.Type(UnitField::Address, "10.9.9.8");
    m->OnFirst();
    // Index 2 is not given out again after the deletion, so a link that still carries it cannot
    // match the new unit.
    EXPECT_EQ(m->Working().back().uniqueIden, 3);
}

TEST_F(UnitDlgModelTest, NoToDeleteMovesBackAndKeepsTheRecord) {
    AddUnits(3);
    auto m = Open(2);
    // Answering No keeps all three units but still moves from index 2 to 1, which the view shows
    // as record 2.
    m_Prompts.m_Answers = {false};
    m->OnDelete();
    EXPECT_EQ(m_Prompts.Ids(), std::vector<uint32_t>{IDS_DELETE_RECORD_QUESTION});
    EXPECT_EQ(m->Working().size(), 3u);
    EXPECT_EQ(m->CurrentIndex(), 1);
    EXPECT_EQ(m_View.m_nNumber, 2);
}

TEST_F(UnitDlgModelTest, UpdateAfterADeletionWritesItEvenWhenNoControlReportsAChange) {
    AddUnits(2);
    AddSite("S", {0, 1});
    // Has to be set before Open, because opening already shows a record. From here on the model
    // learns nothing from the view.
    m_View.m_bReports = false;
    auto m = Open(1);
    m->OnDelete();
    EXPECT_EQ(m->CurrentIndex(), 0);
    // The deletion itself must count as a change. If the model relied on reports from controls,
    // this update would write nothing.
    ASSERT_TRUE(m->OnUpdate());
    ASSERT_EQ(Book().m_UnitRecArray.size(), 1u);
    EXPECT_EQ(Book().m_SiteRecArray[0].unitAddresses, std::vector<std::string>{"10.0.0.0"});
    EXPECT_EQ(Book().m_ConnSiteArray[0].units.size(), 1u);
    EXPECT_TRUE(m->ChannelsClosed());
}

TEST_F(UnitDlgModelTest, AnEditedUnitReachesItsLinksAndTreeEntries) {
    AddUnits(2);
    AddSite("S", {0, 1});
    // Set after AddSite, which syncs the tree. It marks the entry so the test can see whether its
    // live state survives the update.
    Book().m_ConnSiteArray[0].units[1].liveFlag = 1;
    auto m = Open(1);
    m_View.Type(UnitField::Desc, "Door");
    m_View.Type(UnitField::Address, "10.0.5.5");
    m->OnPortChanged(8080);
    m->OnOptionClicked(UnitOption::Watch, false);
    ASSERT_TRUE(m->OnUpdate());
    // The links and tree entries are looked up after the update, so they show the written values.
    const SiteInfo& s = Book().m_SiteRecArray[0];
    EXPECT_EQ(s.unitAddresses[1], "10.0.5.5");
    EXPECT_EQ(s.unitPorts[1], 8080);
    const ConnUnit& c = Book().m_ConnSiteArray[0].units[1];
    EXPECT_EQ(c.host, "10.0.5.5");
    EXPECT_EQ(c.port, 8080);
    EXPECT_EQ(c.name, "Door");
    EXPECT_EQ(c.watchOption, 0);
    EXPECT_EQ(c.liveFlag, 1);
    // The watch channels are closed before the trees are rebuilt, while they still belong to the
    // old address.
    EXPECT_EQ(m_Hooks.m_Log, (std::vector<std::string>{"close watch", "playback tree", "live tree"}));
}

TEST_F(UnitDlgModelTest, DeletingTheLastUnitOfASiteRemovesTheSiteAndMovesTheLaterPermissionRows) {
    AddUnits(3);
    AddUsers(2);
    AddSite("A", {0});
    AddSite("B", {1});
    AddSite("C", {2});
    Allow(1, 0);
    Allow(2, 1);
    auto m = Open(1);
    // Unit 1 is the sole link of site B, so deleting it leaves B without units and B goes as well.
    m->OnDelete();
    ASSERT_TRUE(m->OnUpdate());
    ASSERT_EQ(Book().m_SiteRecArray.size(), 2u);
    EXPECT_EQ(Book().m_SiteRecArray[1].name, "C");
    EXPECT_EQ(Book().m_ConnSiteArray[1].name, "C");
    // C's users moved with it to row 1; row 2 is gone.
    EXPECT_FALSE(Stored(1, 0));
    EXPECT_EQ(Value(1, 1), 1);
    EXPECT_FALSE(Stored(2, 1));
}

TEST_F(UnitDlgModelTest, UpdateWithoutChangesWritesNothingButTheCallerStillSaves) {
    AddUnits(1);
    auto m = Open();
    ASSERT_TRUE(m->OnUpdate());
    EXPECT_FALSE(m->ChannelsClosed());
    // Both trees are rebuilt even without a change, but no channel is closed.
    EXPECT_EQ(m_Hooks.m_Log, (std::vector<std::string>{"playback tree", "live tree"}));
    m_Hooks.m_Log.clear();
    // The second argument makes it save, although nothing was edited. As no channel was closed,
    // none may be opened again.
    FinishRecordEditor(Book(), true, m->ChannelsClosed());
    EXPECT_TRUE(FileExists(Book().AddressBookPath("admin")));
    EXPECT_EQ(std::count(m_Hooks.m_Log.begin(), m_Hooks.m_Log.end(), "rewatch"), 0);
}

TEST_F(UnitDlgModelTest, ClosedChannelsAreOpenedAgainAfterTheTreeFollowsTheBook) {
    AddUnits(1);
    AddSite("S", {0});
    auto m = Open();
    // A change to the notes alone is enough to have the channels closed.
    m_View.Type(UnitField::Notes, "moved");
    ASSERT_TRUE(m->OnUpdate());
    m_Hooks.m_Log.clear();
    FinishRecordEditor(Book(), true, m->ChannelsClosed());
    ASSERT_FALSE(m_Hooks.m_Log.empty());
    // Opening the channels comes last, once the tree matches the saved book; any earlier and they
    // would use the old entries.
    EXPECT_EQ(m_Hooks.m_Log.back(), "rewatch");
    EXPECT_EQ(m_Hooks.m_Log.front(), "live tree");  // LoadSiteFile ran first
}
