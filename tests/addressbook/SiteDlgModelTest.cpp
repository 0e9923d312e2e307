/*
 * Drives CSiteDlgModel through a fake window and checks the boxes it raises, the rows it shows and
 * what reaches the book and the settings store. Typing, unit changes and user checks gather in the
 * model while the test moves between records. OnUpdate then either refuses, discards or writes
 * them, so the book and the stored permissions are compared after it. Permission rows are numbered
 * by site position, which is why deleting and adding sites is tested together with them.
 */
#include "addressbook/SiteDlgModel.h"
#include "platform/StringIds.h"
#include "tests/addressbook/EditorFixture.h"

namespace {
class CFakeSiteView : public ISiteDlgView {
public:
    // Acts like an edit control that reports a change when its text really differs. The member is
    // assigned while the argument is evaluated, before the model is called, so showing the same
    // text again from inside that call would report nothing more.
    void ShowNameNotes(const std::string& name, const std::string& notes) override {
        if (m_strName != name) m_pModel->OnNameChanged(m_strName = name);
        if (m_strNotes != notes) m_pModel->OnNotesChanged(m_strNotes = notes);
    }
    void ShowSelectedUnits(const std::vector<SiteUnitRow>& rows) override { m_Rows = rows; }
    void ShowUserChecks(const std::vector<bool>& checks) override { m_Checks = checks; }
    void ShowRecordNumber(int n) override { m_nNumber = n; }
    void ShowTotal(int n) override { m_nTotal = n; }
    void EnablePrev(bool) override {}
    void EnableNextNew(bool) override {}
    // Reports even when the text is the same, unlike ShowNameNotes.
    void TypeName(const std::string& s) { m_pModel->OnNameChanged(m_strName = s); }

    CSiteDlgModel* m_pModel = nullptr;
    std::string m_strName, m_strNotes;
    std::vector<SiteUnitRow> m_Rows;
    std::vector<bool> m_Checks;
    int m_nNumber = 0, m_nTotal = 0;
};

class SiteDlgModelTest : public EditorModelFixture<CSiteDlgModel, CFakeSiteView> {};
}  // namespace

TEST_F(SiteDlgModelTest, NoSitesOpensOnANewRecordWithEveryUserUnchecked) {
    AddUsers(3);
    auto m = Open();
    EXPECT_EQ(m_View.m_nNumber, 1);
    // The unsaved new record is counted, so an empty book shows record 1 of 1.
    EXPECT_EQ(m_View.m_nTotal, 1);
    EXPECT_EQ(m_View.m_Checks, std::vector<bool>(3, false));
}

TEST_F(SiteDlgModelTest, UnitLimitAndDuplicates) {
    AddUnits(10);
    AddSite("S", {0, 1, 2, 3, 4, 5, 6});
    auto m = Open();
    // The site starts with 7 of its 8 places taken. Unit 9 raises no box of its own, since the run
    // ends at the first unit over the limit.
    m->AddSelectedUnits({0, 7, 8, 9});
    // 0 is already there (its address named), 7 fills the site, 8 is refused.
    ASSERT_EQ(m_Prompts.m_Shown.size(), 2u);
    EXPECT_EQ(m_Prompts.m_Shown[0].id, IDS_UNIT_ALREADY_IN_SITE);
    EXPECT_EQ(m_Prompts.m_Shown[0].args, std::vector<std::string>{"10.0.0.0"});
    EXPECT_EQ(m_Prompts.m_Shown[1].id, IDS_SITE_UNITS_LIMIT);
    ASSERT_EQ(m_View.m_Rows.size(), 8u);
    EXPECT_EQ(m_View.m_Rows[7], (SiteUnitRow{"U7", "10.0.0.7", 80}));
}

TEST_F(SiteDlgModelTest, RemovingNeedsANameAndTheLinksFollowTheRows) {
    AddUnits(3);
    AddSite("S", {0, 1, 2});
    auto m = Open();
    // An empty name blocks the removal, so all three rows are still there after the warning.
    m_View.TypeName("");
    m->RemoveSelectedUnits({1});
    EXPECT_EQ(m_Prompts.Ids(), std::vector<uint32_t>{IDS_ENTER_SITE_NAME_FIRST});
    EXPECT_EQ(m_View.m_Rows.size(), 3u);
    m_View.TypeName("S");
    // The positions refer to the rows before the call, in any order. Removing row 0 first and then
    // using 2 unchanged would point past the two rows left, yet the middle unit has to be the one
    // that stays.
    m->RemoveSelectedUnits({2, 0});
    EXPECT_EQ(m->Record().unitAddresses, std::vector<std::string>{"10.0.0.1"});
    EXPECT_EQ(m->Record().uniqueIden, std::vector<int32_t>{1});
}

TEST_F(SiteDlgModelTest, AnAbsentValueStaysRefusedAndOnlyChangedEntriesAreWritten) {
    AddUnits(2);
    AddUsers(3);
    AddSite("S", {0});
    AddSite("T", {1});
    Allow(0, 0);
    Allow(1, 2, 5);  // a value of another writer, left as it is
    auto m = Open();
    // One box per user for the site on screen: S has a stored 1 for user 0, and the absent values
    // count as unchecked.
    EXPECT_EQ(m_View.m_Checks, (std::vector<bool>{true, false, false}));
    m->OnUserChecked(1, true);
    m->OnNext();
    // The stored 5 shows as checked because it is not zero.
    EXPECT_EQ(m_View.m_Checks, (std::vector<bool>{false, false, true}));
    ASSERT_TRUE(m->OnUpdate());
    EXPECT_EQ(Value(0, 0), 1);
    EXPECT_EQ(Value(0, 1), 1);
    // Boxes left unchecked do not turn into stored zeros. The absent value stays absent.
    EXPECT_FALSE(Stored(0, 2));
    EXPECT_FALSE(Stored(1, 0));
    EXPECT_FALSE(Stored(1, 1));
    EXPECT_EQ(Value(1, 2), 5);
    // The book's own table must match the store right after the update, without a new login.
    EXPECT_EQ(Book().GetSitePermission(0, 1), 1);
    EXPECT_EQ(Book().GetSitePermission(1, 0), 0);
}

TEST_F(SiteDlgModelTest, DeletingTheSecondOfThreeKeepsTheThirdsUsersAsRowOne) {
    AddUnits(3);
    AddUsers(2);
    AddSite("A", {0});
    AddSite("B", {1});
    AddSite("C", {2});
    Allow(1, 0);
    Allow(2, 1);
    auto m = Open();
    m->OnNext();
    // No answer is queued, so the question is answered Yes.
    m->OnDelete();
    EXPECT_EQ(m_Prompts.Ids(), std::vector<uint32_t>{IDS_DELETE_RECORD_QUESTION});
    // Back on A, whose boxes are shown (not B's).
    EXPECT_EQ(m->CurrentIndex(), 0);
    EXPECT_EQ(m_View.m_Checks, (std::vector<bool>{false, false}));
    m->OnNext();
    EXPECT_EQ(m_View.m_strName, "C");
    EXPECT_EQ(m_View.m_Checks, (std::vector<bool>{false, true}));
    ASSERT_TRUE(m->OnUpdate());
    ASSERT_EQ(Book().m_SiteRecArray.size(), 2u);
    EXPECT_EQ(Book().m_SiteRecArray[1].name, "C");
    // C's row moves from 2 to 1 and replaces B's: B's user 0 loses the value, user 1 gains it, and
    // the old row 2 is emptied.
    EXPECT_FALSE(Stored(1, 0));
    EXPECT_EQ(Value(1, 1), 1);
    EXPECT_FALSE(Stored(2, 1));
    EXPECT_TRUE(m->ChannelsClosed());
}

TEST_F(SiteDlgModelTest, SixteenSitesAtMost) {
    AddUnits(1);
    // Fifteen sites take positions 0 to 14, so the new record below opens at 15.
    for (int s = 0; s < 15; ++s) AddSite("S" + std::to_string(s), {0});
    auto m = Open();
    m->OnLast();
    m->OnNew();
    EXPECT_EQ(m->CurrentIndex(), 15);
    m_View.TypeName("S15");
    m->AddSelectedUnits({0});
    m->OnPrev();  // commits the 16th
    EXPECT_EQ(m->Working().size(), 16u);
    // Reaching sixteen raises no box. The warning comes with the attempt to start a seventeenth.
    EXPECT_TRUE(m_Prompts.m_Shown.empty());
    m->OnNew();
    EXPECT_EQ(m_Prompts.Ids(), std::vector<uint32_t>{IDS_SITES_LIMIT});
    m->OnLast();
    m_Prompts.Clear();
    // Moving forward from the last record would begin a new one, so it meets the same limit as
    // OnNew and the position stays at 15.
    m->OnNext();
    EXPECT_EQ(m_Prompts.Ids(), std::vector<uint32_t>{IDS_SITES_LIMIT});
    EXPECT_EQ(m->CurrentIndex(), 15);
}

TEST_F(SiteDlgModelTest, UpdateChecksAndANewSiteStartsRefused) {
    AddUnits(2);
    AddUsers(1);
    AddSite("A", {0});
    Allow(1, 0);  // left over from a site removed by an older writer
    auto m = Open();
    m->OnNew();
    m_View.TypeName("A");
    m->AddSelectedUnits({1});
    EXPECT_FALSE(m->OnUpdate());
    EXPECT_EQ(m_Prompts.Ids(), std::vector<uint32_t>{IDS_SITE_NAME_EXISTS});
    m_View.TypeName("a");  // exact comparison
    ASSERT_TRUE(m->OnUpdate());
    ASSERT_EQ(Book().m_SiteRecArray.size(), 2u);
    EXPECT_EQ(Book().m_SiteRecArray[1].unitAddresses, std::vector<std::string>{"10.0.0.1"});
    // The leftover value sits in row 1, exactly where the new site lands. It must be cleared, or
    // user 0 would be allowed a site nobody granted.
    EXPECT_FALSE(Stored(1, 0));
}

TEST_F(SiteDlgModelTest, UpdateWithAnEmptyNameOrNoUnitsAsksAndYesDiscards) {
    AddUnits(1);
    AddSite("A", {0});
    struct Case {
        bool bClearName;
        uint32_t question;
        bool bAnswer;
    };
    // No keeps the editor open, so OnUpdate returns false. Yes gives up the edit and returns true,
    // with the book untouched in both cases.
    for (Case c : {Case{true, IDS_SITE_NAME_NEEDED_EXIT, false}, Case{true, IDS_SITE_NAME_NEEDED_EXIT, true},
                   Case{false, IDS_SITE_UNIT_NEEDED_EXIT, true}}) {
        m_Prompts.Clear();
        // Starts as empty as a newly opened window, without the texts, rows and model pointer of
        // the pass before.
        m_View = CFakeSiteView{};
        auto m = Open();
        if (c.bClearName)
            m_View.TypeName("");
        else
            m->RemoveSelectedUnits({0});
        m_Prompts.m_Answers = {c.bAnswer};
        EXPECT_EQ(m->OnUpdate(), c.bAnswer);
        EXPECT_EQ(m_Prompts.Ids(), std::vector<uint32_t>{c.question});
        EXPECT_EQ(Book().m_SiteRecArray[0].name, "A");
        EXPECT_EQ(Book().m_SiteRecArray[0].LinkCount(), 1u);
        // Nothing was written, so no channels had to be closed, not even when the answer was Yes.
        EXPECT_FALSE(m->ChannelsClosed());
    }
}
