/*
 * Checks two setup page models and the dialog model that updates them, with a fake owner in place
 * of the unit. A page asks the owner for its block with a Get request, parses the hex reply into
 * fields, and on update may send a Set frame and wait. The dialog model puts the start frame
 * 960096 before a page's update and, for the system information page, the completion frame 980098
 * after it. A test scripts the unit by filling the owner's reply table, then compares the recorded
 * requests and waits. The keep-alive reads an injected clock.
 */
#include <gtest/gtest.h>

#include <map>

#include "tests/setup/SetupFakes.h"
#include "setup/SetupCommandFrame.h"
#include "setup/SetupDialogModel.h"
#include "setup/SetupReply.h"
#include "platform/StringIds.h"
#include "platform/TextFormat.h"
#include "setup/SystemInfoModel.h"
#include "setup/TelemetrySetupModel.h"

namespace {
// An owner that answers from a table and records every request.
class CFakeOwner : public ISetupOwner {
public:
    // Site and unit numbers are not part of the key. A request with no entry gets an empty string,
    // which the models take as no answer.
    std::map<std::string, std::string> replies;  // path + data -> reply
    std::vector<std::string> sent;
    std::function<void()> onSend;
    std::string SendCommand(int, int, std::string_view path, std::string_view data) override {
        std::string key = std::string(path) + std::string(data);
        sent.push_back(key);
        // Runs after the request is recorded, so a callback can read it as sent.back().
        if (onSend) onSend();
        auto it = replies.find(key);
        return it == replies.end() ? std::string() : it->second;
    }
};

// Writes two lower-case digits per byte, high nibble first. The unsigned char loop variable keeps
// bytes from 0x80 up from giving a negative index.
std::string Hex(const std::string& bytes) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

const std::string kGet = std::string(kSetupGetPath);
const std::string kSet = std::string(kSetupSetPath);
}  // namespace

TEST(SystemInfoPage, VersionsAndModelName) {
    CFakeOwner owner;
    CRecordingWaits waits;
    CSystemInfoModel page;
    page.SetConnection(&owner, 0, 0, 15, 1610, "Lobby");
    page.SetWaits(&waits);
    // Code 70, length 07, seven data bytes and a checksum byte. The real sum ends in d4, so a
    // successful read with 00 shows that the page does not test the checksum.
    owner.replies[kGet + "70"] = "7007" + Hex("3211402") + "00";
    EXPECT_EQ(page.GetInfoDVR(), 1);
    EXPECT_EQ(owner.sent, std::vector<std::string>{kGet + "70"});
    // Versions are stored backwards: bytes 4 to 6 are '4', '0', '2' and read from the end as 2.04,
    // while bytes 0 to 3 are '3', '2', '1', '1' and read as 1.123.
    EXPECT_EQ(page.BiosVersion(), "2.04");
    EXPECT_EQ(page.MainVersion(), "1.123");
    EXPECT_EQ(page.ModelName(), "Quelt DVR-16");
    // The model name follows the connection's model code, not the reply: 1610 gives 16 and 920
    // gives 9, with no new read in between.
    page.SetConnection(&owner, 0, 0, 15, 920, "Lobby");
    EXPECT_EQ(page.ModelName(), "Quelt DVR-9");

    // Short reply: missing bytes are 0 and a version ends at its first 0.
    EXPECT_EQ(page.ParsePropertyBlock(0x70, "7007" + Hex("321")), 1);
    // With three bytes the fourth is 0. The main version is read from that byte down, so it ends
    // before its first character.
    EXPECT_EQ(page.MainVersion(), "");
    EXPECT_EQ(page.BiosVersion(), "");
    EXPECT_EQ(page.ParsePropertyBlock(0x70, "7007" + Hex("3211")), 1);
    EXPECT_EQ(page.MainVersion(), "1.123");
    EXPECT_EQ(page.ParsePropertyBlock(0x70, ""), 0);

    // Update sends nothing and waits 2000 ms.
    owner.sent.clear();
    EXPECT_EQ(page.OnUpdate(), 1);
    EXPECT_TRUE(owner.sent.empty());
    EXPECT_EQ(waits.waits, std::vector<int>{2000});

    owner.replies.clear();
    EXPECT_EQ(page.GetInfoDVR(), 0);
}

TEST(TelemetryPage, ReadAndUpdate) {
    CFakeOwner owner;
    CRecordingWaits waits;
    CTelemetrySetupModel page;
    page.SetConnection(&owner, 0, 0, 15, 1610, "Lobby");
    page.SetWaits(&waits);
    // Each port text fills a 30-byte field: 4 + 1 + 3 + 22 here and 6 + 24 for the second. With
    // the two leading bytes that makes 62, the 3e in the length byte.
    std::string portA = std::string("CAM1") + '\0' + "PTZ" + std::string(22, '\0');
    std::string portB = "RS-485" + std::string(24, '\0');
    owner.replies[kGet + "72"] = "723e" + Hex(std::string("\x07\x03", 2) + portA + portB) + "00";
    ASSERT_EQ(page.GetInfoDVR(), 1);
    EXPECT_EQ(page.m_nUnitAddress, 7);
    EXPECT_EQ(page.m_nBaudIndex, 3);
    // The zero byte between CAM1 and PTZ is dropped and the text goes on after it, unlike a
    // version, which ends at a zero.
    EXPECT_EQ(page.m_strPortA, "CAM1PTZ");
    EXPECT_EQ(page.m_strPortB, "RS-485");

    page.m_nUnitAddress = 8;
    // Code 72, length 02, address 8, baud index 3, then the low byte of their sum: 72 + 02 + 08 +
    // 03 = 7f in hex. The port texts are not sent back.
    EXPECT_EQ(page.UpdateFrame(), "720208037f");
    owner.replies[kSet + "720208037f"] = "ok";  // compared in upper case
    EXPECT_EQ(page.OnUpdate(), 1);
    EXPECT_EQ(waits.waits, std::vector<int>{2000});
    EXPECT_EQ(waits.busyDepth, 0);

    // Address 9 makes the frame 7202090380, which has no table entry, so the update fails and adds
    // no second wait.
    page.m_nUnitAddress = 9;
    EXPECT_EQ(page.OnUpdate(), 0);  // refused: no reply
    EXPECT_EQ(waits.waits.size(), 1u);

    // A short reply gives empty texts rather than reading past it.
    EXPECT_EQ(page.ParsePropertyBlock(0x72, "7202"), 1);
    EXPECT_EQ(page.m_nUnitAddress, 0);
    EXPECT_EQ(page.m_strPortA, "");
}

namespace {
// A page that ends its own update, as the backup page does.
class CBackupLikePage : public CSetupPageModel {
public:
    int SheetIndex() const override { return 9; }
    int GetCameraInfoFromDVR() override { return 1; }
    int ParsePropertyBlock(int, std::string_view r) override { return r.empty() ? 0 : 1; }
    int OnUpdate() override { return 1; }
};
}  // namespace

TEST(SetupDialog, UpdateOfTheSystemInformationPage) {
    CFakeOwner owner;
    CRecordingWaits waits;
    CSystemInfoModel sys;
    sys.SetConnection(&owner, 0, 0, 15, 1610, "Lobby");
    sys.SetWaits(&waits);
    CSetupDialogModel dlg(owner, 0, 0, &waits);
    dlg.AddPage(&sys);
    // Requests and waits go into one list, which pins their order against each other. The 2000 ms
    // wait comes from the page's own OnUpdate, the 3000 ms wait from the dialog model.
    std::vector<std::string> order;
    owner.onSend = [&] { order.push_back(owner.sent.back()); };
    waits.onWait = [&](int ms) { order.push_back("wait " + std::to_string(ms)); };
    owner.replies[kSet + "960096"] = "OK";
    owner.replies[kSet + "980098"] = "OK";
    std::vector<int> shown;
    // The 0 is the page's position in the order of AddPage; the error text further down still
    // names the page by its own title.
    EXPECT_TRUE(dlg.Update(0, [&](int id, const std::string&) { shown.push_back(id); }));
    EXPECT_EQ(order, (std::vector<std::string>{kSet + "960096", "wait 2000", kSet + "980098", "wait 3000"}));
    EXPECT_TRUE(shown.empty());

    // Completion not answered: the composed error; start not answered: busy text, and it goes on.
    owner.replies.clear();
    std::vector<std::string> texts;
    EXPECT_FALSE(dlg.Update(0, [&](int, const std::string& t) { texts.push_back(t); }));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], LoadFormatted(IDS_SETUP_DVR_BUSY));
    EXPECT_EQ(texts[1], "[ System Information Error. ]\nPlease check your DVR status.\nWhen DVR is busy does not update.");
}

TEST(SetupDialog, BackupPageSendsNoCompletionFrame) {
    CFakeOwner owner;
    CRecordingWaits waits;
    CBackupLikePage page;
    page.SetConnection(&owner, 0, 0, 15, 1610, "Lobby");
    CSetupDialogModel dlg(owner, 0, 0, &waits);
    dlg.AddPage(&page);
    owner.replies[kSet + "960096"] = "OK";
    EXPECT_TRUE(dlg.Update(0, [](int, const std::string&) { FAIL(); }));
    EXPECT_EQ(owner.sent, std::vector<std::string>{kSet + "960096"});
    EXPECT_TRUE(waits.waits.empty());
    EXPECT_EQ(CSetupDialogModel::UpdateErrorText(7), "[ Telemetry Control Error. ]\n" + LoadFormatted(IDS_SETUP_DVR_BUSY));
}

TEST(SetupDialog, KeepAliveEvery30sAndNeverDuringAnUpdate) {
    CFakeOwner owner;
    CRecordingWaits waits;
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    CSystemInfoModel sys;
    sys.SetConnection(&owner, 0, 0, 15, 1610, "Lobby");
    sys.SetWaits(&waits);
    // The lambda holds now by reference, so each += below moves the model's clock.
    CSetupDialogModel dlg(owner, 0, 0, &waits, [&] { return now; });
    dlg.AddPage(&sys);
    owner.replies[kSet + "800080"] = "OK";
    EXPECT_FALSE(dlg.PollKeepAlive());  // not started
    dlg.StartKeepAlive();
    now += std::chrono::seconds(29);
    EXPECT_FALSE(dlg.PollKeepAlive());
    now += std::chrono::seconds(1);
    EXPECT_TRUE(dlg.PollKeepAlive());
    EXPECT_FALSE(dlg.PollKeepAlive());
    EXPECT_EQ(owner.sent, std::vector<std::string>{kSet + "800080"});
    // Now 125 s after the start: the ticks of 60, 90 and 120 s collapse into one send, and the
    // next is due at 150 s.
    now += std::chrono::seconds(95);  // missed ticks are not sent in a burst
    EXPECT_TRUE(dlg.PollKeepAlive());
    EXPECT_FALSE(dlg.PollKeepAlive());
    now += std::chrono::seconds(20);  // 145 s: not yet, the schedule stays on 30 s steps
    EXPECT_FALSE(dlg.PollKeepAlive());
    now += std::chrono::seconds(5);
    EXPECT_TRUE(dlg.PollKeepAlive());

    // A tick that falls due inside an update's wait is skipped.
    owner.sent.clear();
    bool polledInside = true;
    // Each of the update's two waits moves the clock 31 s, past the ticks at 180 and 210 s.
    // polledInside keeps the last poll's result; the sent list below covers both.
    waits.onWait = [&](int) {
        now += std::chrono::seconds(31);
        polledInside = dlg.PollKeepAlive();
    };
    owner.replies[kSet + "960096"] = "OK";
    owner.replies[kSet + "980098"] = "OK";
    EXPECT_TRUE(dlg.Update(0, [](int, const std::string&) {}));
    EXPECT_FALSE(polledInside);
    EXPECT_EQ(owner.sent, (std::vector<std::string>{kSet + "960096", kSet + "980098"}));
}
