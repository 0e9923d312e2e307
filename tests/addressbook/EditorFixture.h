/*
 * Sets up what an editor model needs to run without a window: a settings store, a book logged in
 * over it, and recorders for boxes and hooks. A test fills the book first, units before the sites
 * that link to them, and writes permissions straight into the store. It then calls Open, which
 * connects the model and its fake view in both directions. Boxes land in m_Prompts and the book's
 * calls in m_Hooks, both in call order, for the test to compare afterwards.
 */
#pragma once
// A logged-in administrator over a fresh folder, fake message boxes and a
// hook recorder, for the tests of the editors' models.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "addressbook/AddressBook.h"
#include "addressbook/EditorPrompts.h"
#include "addressbook/PasswordHash.h"
#include "addressbook/SitePermissions.h"
#include "platform/Settings.h"
#include "tests/addressbook/TestFolder.h"

// Records every box; questions take the queued answers, then Yes.
class CFakePrompts : public IEditorPrompts {
public:
    struct Shown {
        uint32_t id;
        std::vector<std::string> args;
    };
    void Warn(uint32_t id, const std::vector<std::string>& args = {}) override { m_Shown.push_back({id, args}); }
    // The question is recorded before it is answered, and its answer is used up. With {false}
    // queued, the first question gets No and the second Yes.
    bool AskYesNo(uint32_t id, const std::vector<std::string>& args = {}) override {
        m_Shown.push_back({id, args});
        if (m_Answers.empty()) return true;
        bool b = m_Answers.front();
        m_Answers.pop_front();
        return b;
    }
    // Drops the arguments and keeps the order. Comparing the result with a one-element list also
    // proves that no other box appeared.
    std::vector<uint32_t> Ids() const {
        std::vector<uint32_t> ids;
        for (const Shown& s : m_Shown) ids.push_back(s.id);
        return ids;
    }
    // Forgets the boxes shown, but queued answers stay in place for the next question.
    void Clear() { m_Shown.clear(); }
    std::vector<Shown> m_Shown;
    std::deque<bool> m_Answers;
};

// Writes one word per call into a shared log, so a test can check the order of different hooks and
// not just that they ran.
class CHookRecorder : public CNoAccountHooks {
public:
    void CloseAllWatchSockets() override { m_Log.push_back("close watch"); }
    void RewatchUnits() override { m_Log.push_back("rewatch"); }
    void RebuildLiveTree() override { m_Log.push_back("live tree"); }
    void RebuildPlaybackTree() override { m_Log.push_back("playback tree"); }
    void PostStartupLogin() override {}
    std::vector<std::string> m_Log;
};

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetMinimalPasswordHashCost();
        m_strDir = FreshTestFolder();
        m_pStore = std::make_unique<CSettingsStore>(JoinPath(m_strDir, "settings.ini"));
        m_pBook = std::make_unique<CAddressBook>(m_strDir, *m_pStore);
        m_pBook->SetHooks(&m_Hooks);
        m_pBook->LoadUserFile();
        ASSERT_EQ(m_pBook->Login("admin", "2580"), 1);
        // Hook calls made during loading and login are dropped, so a test sees just those its own
        // steps cause.
        m_Hooks.m_Log.clear();
    }
    CAddressBook& Book() { return *m_pBook; }
    // Units "U0".. at 10.0.0.k:80, indexes k.
    void AddUnits(int n) {
        // Indexes and addresses restart at 0 on each call, so a test calls this once, on an empty
        // unit list.
        for (int k = 0; k < n; ++k) {
            UnitInfo u;
            u.unitDesc = "U" + std::to_string(k);
            u.address = "10.0.0." + std::to_string(k);
            u.uniqueIden = k;
            Book().m_UnitRecArray.push_back(u);
        }
        // The next unit added by an editor takes the following index: after AddUnits(2) this is 1
        // and the new unit gets 2.
        Book().g_nLastUniqueIndex = n - 1;
    }
    // The numbers are positions in the unit list and are not checked, so the units must have been
    // added before. Address, port and index go into three parallel lists that must keep equal
    // lengths.
    void AddSite(const std::string& name, const std::vector<int>& units) {
        SiteInfo s;
        s.name = name;
        for (int k : units) {
            const UnitInfo& u = Book().m_UnitRecArray[static_cast<size_t>(k)];
            s.unitAddresses.push_back(u.address);
            s.unitPorts.push_back(u.port);
            s.uniqueIden.push_back(u.uniqueIden);
        }
        Book().m_SiteRecArray.push_back(s);
        // The connection tree has to follow the site records, otherwise m_ConnSiteArray would lack
        // the new site.
        Book().SyncConnectionTree();
    }
    void AddUsers(int n) {
        for (int i = 0; i < n; ++i) Book().m_UserRecArray.push_back({"user" + std::to_string(i), "pw", 0, 0});
    }
    // Writes to the settings store and leaves the book's loaded table alone. The site is the row
    // and the user the column, so Allow(1, 0) sets Site01000.
    void Allow(int site, int user, int value = 1) {
        m_pStore->WriteProfileInt(PERMISSION_SECTION, SitePermissionValueName(site, user), value);
    }
    // Tells an absent value from a stored 0, which Value reports alike.
    bool Stored(int site, int user) const {
        return m_pStore->HasValue(PERMISSION_SECTION, SitePermissionValueName(site, user));
    }
    int Value(int site, int user) const {
        return m_pStore->GetProfileInt(PERMISSION_SECTION, SitePermissionValueName(site, user), 0);
    }

    CHookRecorder m_Hooks;
    CFakePrompts m_Prompts;
    std::string m_strDir;
    std::unique_ptr<CSettingsStore> m_pStore;
    std::unique_ptr<CAddressBook> m_pBook;
};

// An editor's model over the book, shown in a fake View that reports back to it.
template <class Model, class View>
class EditorModelFixture : public EditorFixture {
protected:
    // The view needs its model pointer before OnInitDialog, because showing the first record can
    // already report changes back. The view does not own the model: the caller must keep the
    // returned pointer for as long as the view is used.
    std::unique_ptr<Model> Open(int start = 0) {
        auto model = std::make_unique<Model>(Book(), m_View, m_Prompts, start);
        m_View.m_pModel = model.get();
        model->OnInitDialog();
        return model;
    }
    View m_View;
};
