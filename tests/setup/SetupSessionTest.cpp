/*
 * Drives CRemoteSetupSession through whole runs, with fakes for the host program, the unit tree,
 * the network and the dialog. Before its first setup request a run has to find the unit, get a
 * log-in accepted and pass the model query. It then sends Connect:000, reads the pages in sheet
 * order, shows the dialog and sends Close. The session and the transaction share the tree unit,
 * whose credentials go out with the requests. A test adjusts the fixture's tables, calls Run and
 * compares the outcome with the recorded requests, log-ins and messages.
 */
#include <gtest/gtest.h>

#include "tests/setup/SetupFakes.h"
#include "setup/RemoteSetupSession.h"
#include "setup/SetupReply.h"
#include "platform/StringIds.h"
#include "setup/SetupTransaction.h"

namespace {
// Stands in for the program around the session. Lookups are answered from tables a test fills
// beforehand; log-ins, messages and the playback stop are recorded for it to compare afterwards.
class CFakeHost : public IRemoteSetupHost {
public:
    struct Entry {
        std::string host;
        int port;
        std::string id, pw;
    };
    std::vector<Entry> book;
    std::map<std::string, int> accept;  // "id/pw" -> result; others fail
    std::vector<std::string> logins;
    bool loginConfirms = false;
    std::string loginId, loginPw;
    int loginDialogs = 0;
    bool initLive = true;
    bool stopped = false;
    std::vector<int> messages;
    std::vector<std::string> texts;

    int FindAddressBookEntry(const std::string& host, int port, std::string& id, std::string& pw) override {
        for (size_t i = 0; i < book.size(); ++i)
            if (book[i].host == host && book[i].port == port) {
                id = book[i].id;
                pw = book[i].pw;
                return static_cast<int>(i);
            }
        // On a miss id and pw keep whatever the caller put in them.
        return -1;
    }
    void StoreAddressBookCredentials(int entry, const std::string& id, const std::string& pw) override {
        // An entry of -1 makes at() throw, so a session that stored credentials without having
        // found an entry would fail its test.
        book.at(entry).id = id;
        book.at(entry).pw = pw;
    }
    int Authenticate(const std::string& address, const std::string& id, const std::string& pw) override {
        // Recorded before the lookup, so refused log-ins are listed too.
        logins.push_back(address + " " + id + "/" + pw);
        auto it = accept.find(id + "/" + pw);
        // Unlisted credentials count as refused, which leads to the login dialog. A unit that does
        // not answer needs an explicit kConnectFail entry.
        return it == accept.end() ? kConnectUnauthorized : it->second;
    }
    bool RunUnitLogin(const std::string&, std::string& id, std::string& pw) override {
        ++loginDialogs;
        // Both fields are filled in even when the dialog then reports a cancel; the return value
        // tells the two apart.
        id = loginId;
        pw = loginPw;
        return loginConfirms;
    }
    bool LocalInitLive(int, int) override { return initLive; }
    void StopLocalPlayback() override { stopped = true; }
    int GetClientPermission() override { return 15; }
    void ShowMessage(int id, const std::string& text) override {
        messages.push_back(id);
        texts.push_back(text);
    }
};

class CFakeDialog : public IRemoteSetupDialog {
public:
    std::vector<std::unique_ptr<CCodePage>> pages;
    // Points at the fixture's counter because the dialog is handed over to the session and the
    // count is read after Run. It has no initial value, so the factory must set it before
    // RunModal.
    int* runs;
    std::vector<CSetupPageModel*> Pages() override {
        std::vector<CSetupPageModel*> out;
        // The caller gets plain pointers; the pages stay owned by this dialog and live no longer
        // than it does.
        for (auto& p : pages) out.push_back(p.get());
        return out;
    }
    void RunModal() override { ++*runs; }
};

struct SessionFixture : ::testing::Test {
    CFakeUnitTree tree;
    CScriptedTransport net;
    // Built from tree and net, so it has to be declared after both.
    CSetupTransaction tx{tree, net};
    CFakeHost host;
    CNoChannelStills stills;
    int runs = 0;
    std::vector<std::string> failGets;  // Gets answered with no OK
    SetupUnitView dialogUnit;
    // Block codes in sheet order; the position in this list becomes the page's index.
    const std::vector<std::string> codes{"60", "12", "51", "64", "6C", "6E", "70", "72", "90", "93"};

    SessionFixture() {
        tree.units[{0, 1}] = {"Lobby", "10.0.0.5", 8080, "ADMIN", "1234", 1610, 0};
        // The unit's own entry comes second, so credentials written to a wrong index would show up
        // in the X/Y entry.
        host.book = {{"10.0.0.9", 80, "X", "Y"}, {"10.0.0.5", 8080, "ADMIN", "1234"}};
        host.accept["ADMIN/1234"] = IRemoteSetupHost::kConnectSuccess;
        // Answers NG for the codes in failGets and OK for anything else, Connect and Close
        // included. The list is read at each request, so a test can fill it after construction.
        net.script = [this](const SetupHttpRequest& r) {
            for (const std::string& c : failGets)
                if (r.object == std::string(kSetupGetPath) + c) return CScriptedTransport::Ok("NG");
            return CScriptedTransport::Ok("OK 00");
        };
    }
    // Builds a fresh session on each call over the same host, tree and transport, so what one Run
    // leaves behind, such as a set unitReady, carries over into the next.
    CRemoteSetupSession Session() {
        return CRemoteSetupSession(host, tree, tx, stills, [this](ISetupOwner& owner, int site, int unit, int perm,
                                                                  const SetupUnitView& u) {
            dialogUnit = u;
            auto d = std::make_unique<CFakeDialog>();
            d->runs = &runs;
            for (size_t i = 0; i < codes.size(); ++i) {
                d->pages.push_back(std::make_unique<CCodePage>(static_cast<int>(i), codes[i]));
                d->pages.back()->SetConnection(&owner, site, unit, perm, u.modelCode, u.name);
            }
            return d;
        });
    }
    std::vector<std::string> Objects() const {
        std::vector<std::string> out;
        for (const auto& r : net.requests) out.push_back(r.object);
        return out;
    }
};
}  // namespace

TEST_F(SessionFixture, ReadsEveryPageInSheetOrderThenRunsAndCloses) {
    EXPECT_EQ(Session().Run(0, 1), CRemoteSetupSession::Outcome::Shown);
    std::vector<std::string> expected{"/cgi-bin/setup-cgi?Connect:000"};
    for (const auto& c : codes) expected.push_back("/cgi-bin/setup-cgi?Get:" + c);
    expected.push_back("/cgi-bin/setup-cgi?Close");
    EXPECT_EQ(Objects(), expected);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(host.stopped);
    // The unit starts with 0 here, so the 1 was written during Run.
    EXPECT_EQ((tree.units[{0, 1}].unitReady), 1);
    EXPECT_EQ(host.logins, std::vector<std::string>{"http://10.0.0.5:8080 ADMIN/1234"});
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(SessionFixture, FailedPageReadStopsThereShowsNoDialogAndStillCloses) {
    failGets = {"6E"};  // the mail page
    EXPECT_EQ(Session().Run(0, 1), CRemoteSetupSession::Outcome::PageReadFailed);
    std::vector<std::string> objs = Objects();
    ASSERT_GE(objs.size(), 2u);
    EXPECT_EQ(objs.back(), "/cgi-bin/setup-cgi?Close");
    EXPECT_EQ(std::count(objs.begin(), objs.end(), "/cgi-bin/setup-cgi?Get:6E"), 2);  // two attempts
    EXPECT_EQ(std::count(objs.begin(), objs.end(), "/cgi-bin/setup-cgi?Get:70"), 0);
    // One Connect, the five pages before 6E, two attempts at 6E and one Close: nine requests.
    EXPECT_EQ(objs.size(), 1u + 5u + 2u + 1u);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(host.messages, std::vector<int>{IDS_SETUP_READ_FAILED});
}

TEST_F(SessionFixture, NewCredentialsReachTheTreeUnitAndTheAddressBook) {
    // With the table cleared the stored ADMIN/1234 is refused, which brings up the login dialog.
    host.accept.clear();
    host.accept["NEWID/newpw"] = IRemoteSetupHost::kConnectSuccess;
    host.loginConfirms = true;
    host.loginId = "NEWID";
    host.loginPw = "newpw";
    EXPECT_EQ(Session().Run(0, 1), CRemoteSetupSession::Outcome::Shown);
    EXPECT_EQ(host.loginDialogs, 1);
    EXPECT_EQ(host.book[1].id, "NEWID");
    EXPECT_EQ(host.book[0].id, "X");
    // Every setup request went out with the accepted credentials.
    for (const auto& r : net.requests) {
        // The transaction takes its credentials from the tree unit, so the new pair has to be
        // written there before Connect:000 goes out.
        EXPECT_EQ(r.user, "NEWID");
        EXPECT_EQ(r.password, "newpw");
    }
    EXPECT_EQ(dialogUnit.userId, "NEWID");
}

TEST_F(SessionFixture, DeletedAddressBookEntryLogsInEmptyAndChangesNoEntry) {
    host.book.erase(host.book.begin() + 1);
    host.accept.clear();
    host.accept["NEWID/newpw"] = IRemoteSetupHost::kConnectSuccess;
    host.loginConfirms = true;
    host.loginId = "NEWID";
    host.loginPw = "newpw";
    EXPECT_EQ(Session().Run(0, 1), CRemoteSetupSession::Outcome::Shown);
    // The tree unit still holds ADMIN/1234, yet both fields go out empty: the first log-in takes
    // its credentials from the address book, not from the tree.
    EXPECT_EQ(host.logins.front(), "http://10.0.0.5:8080 /");
    ASSERT_EQ(host.book.size(), 1u);
    EXPECT_EQ(host.book[0].id, "X");
    EXPECT_EQ((tree.units[{0, 1}].userId), "NEWID");
}

TEST_F(SessionFixture, LoginOutcomes) {
    host.accept.clear();
    // Cancelled, or a field left empty: nothing shown, nothing sent.
    EXPECT_EQ(Session().Run(0, 1), CRemoteSetupSession::Outcome::LoginCancelled);
    host.loginConfirms = true;
    host.loginId = "A";
    EXPECT_EQ(Session().Run(0, 1), CRemoteSetupSession::Outcome::LoginCancelled);
    EXPECT_TRUE(host.messages.empty());
    // New credentials refused too: 41549 with the unit's name.
    host.loginPw = "B";
    EXPECT_EQ(Session().Run(0, 1), CRemoteSetupSession::Outcome::LoginRefused);
    EXPECT_EQ(host.messages, std::vector<int>{IDS_CONFIRM_ID_PW});
    EXPECT_EQ(host.texts[0], "Cannot connect to Lobby.\nPlease confirm ID & PW on the DVR.");
    // The unit did not answer: nothing shown.
    host.accept["ADMIN/1234"] = IRemoteSetupHost::kConnectFail;
    // This outcome also shows that the refused A/B was not stored: the session still tries
    // ADMIN/1234, the one pair with a kConnectFail entry. With A/B it would have been refused
    // again.
    EXPECT_EQ(Session().Run(0, 1), CRemoteSetupSession::Outcome::LoginFailed);
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(net.requests.empty());
    EXPECT_EQ(Session().Run(4, 4), CRemoteSetupSession::Outcome::NoUnit);
}

TEST_F(SessionFixture, ModelQueryAndConnect) {
    host.initLive = false;
    EXPECT_EQ(Session().Run(0, 1), CRemoteSetupSession::Outcome::NotReady);
    // The text names the host, where the refused log-in uses the unit's name.
    EXPECT_EQ(host.texts.back(), "Unable to connect to 10.0.0.5. please try again after 1 min.");
    EXPECT_TRUE(net.requests.empty());
    // Connected live before: the setup opens even when this model query fails.
    tree.units[{0, 1}].unitReady = 1;
    EXPECT_EQ(Session().Run(0, 1), CRemoteSetupSession::Outcome::Shown);
    // Connect:000 not answered: 41453, no Close.
    net.requests.clear();
    net.script = [](const SetupHttpRequest&) { return CScriptedTransport::Ok("NG"); };
    EXPECT_EQ(Session().Run(0, 1), CRemoteSetupSession::Outcome::ConnectFailed);
    EXPECT_EQ(host.messages.back(), IDS_UNABLE_TO_CONNECT);
    EXPECT_EQ(Objects(), std::vector<std::string>(2, "/cgi-bin/setup-cgi?Connect:000"));
}
