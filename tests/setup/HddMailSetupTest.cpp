// The HDD management and mail notification pages against a scripted owner.
#include <gtest/gtest.h>

#include "setup/HddSetupModel.h"
#include "setup/MailSetupModel.h"
#include "setup/SetupPageText.h"
#include "tests/setup/SetupFakes.h"

namespace {
// Appends the value low byte first, so 8192 (0x2000) becomes 00 20 00 00.
void Le32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A 0x6C block: head bytes, then for disk 1 its entry and the event
// partition, for the others their entries.
struct Disk {
    // As the rows below show, bits 0-1 give the kind of disk, bits 2-3 the connection and bits 4-5
    // the IDE position. Bit 7 announces the event partition and matters on disk 1.
    uint8_t descriptor;
    // Counted in units of 128 KB, so 8192 units are shown as 1.00 GB.
    uint32_t total, used;
};
// The announced count is independent of the list, so a case can promise more disks than the block
// holds.
std::vector<uint8_t> HddBlock(uint8_t announced, const std::vector<Disk>& disks, uint32_t evTotal = 0,
                              uint32_t evUsed = 0) {
    // The option byte carries a stray bit 7 beside bit 0, then come the two thresholds and the
    // disk count.
    std::vector<uint8_t> d{0x81, 90, 80, announced};
    for (size_t i = 0; i < disks.size(); ++i) {
        d.push_back(disks[i].descriptor);
        Le32(d, disks[i].total);
        Le32(d, disks[i].used);
        // The event partition's pair is written after disk 1 even when its descriptor lacks bit 7,
        // because the parser must step over these eight bytes to find disk 2.
        if (i == 0) {
            Le32(d, evTotal);
            Le32(d, evUsed);
        }
    }
    return d;
}

SetupText Gb(const char* n) {
    return {IDS_HDD_GIGABYTES, n};
}
}  // namespace

// The last two columns are capacity and free space. In the two-disk case disk 1 has 8192 - 4096
// units free, 0.50 GB, and the event partition 4096 - 1024 = 3072 units, 0.375 GB, rounded to
// 0.38. The largest capacity, 4294967295 units, falls just short of 524288 GB and rounds up to it.
// A block that ends early still parses and gives rows for the disks it holds.
TEST(HddPage, DiskRows) {
    const uint8_t kMainIdeSs = 0x01 | 0 << 2 | 3 << 4;
    // Bits 4-5 are set here on purpose: the position is shown for IDE disks only, so the expected
    // row has 0 in that column.
    const uint8_t kBackup1394 = 0x02 | 1 << 2 | 2 << 4;
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        std::vector<HddRow> rows;
    } cases[] = {
        {"no disks", HddBlock(0, {}), {}},
        {"no disks but the event bit", HddBlock(0, {{0x80, 1, 1}}), {}},
        {"two disks with the event partition",
         HddBlock(2, {{static_cast<uint8_t>(0x80 | kMainIdeSs), 8192, 4096}, {kBackup1394, 16384, 0}}, 4096, 1024),
         {{"1", IDS_HDD_MAIN_DISK, IDS_HDD_IDE, IDS_HDD_SS, Gb("1.00"), Gb("0.50")},
          {"", IDS_HDD_EVENT_PART, 0, 0, Gb("0.50"), Gb("0.38")},
          {"2", IDS_HDD_BACKUP_DISK, IDS_HDD_IEEE1394, 0, Gb("2.00"), Gb("2.00")}}},
        {"USB and an error disk, no event bit",
         HddBlock(2, {{0x03 | 2 << 2, 0, 0}, {0x00 | 3 << 2, 0, 0}}, 8192, 0),
         {{"1", IDS_HDD_NEW_DISK, IDS_HDD_USB, 0, Gb("0.00"), Gb("0.00")},
          {"2", IDS_HDD_NO_DISK, IDS_HDD_ERROR, 0, Gb("0.00"), Gb("0.00")}}},
        // 5 TiB is 41943040 units; units x 128 no longer fits 32 bits.
        {"5 TiB",
         HddBlock(1, {{0x01, 41943040u, 20971520u}}),
         {{"1", IDS_HDD_MAIN_DISK, IDS_HDD_IDE, IDS_HDD_PM, Gb("5120.00"), Gb("2560.00")}}},
        {"the largest capacity",
         HddBlock(1, {{0x01, 0xFFFFFFFFu, 0}}),
         {{"1", IDS_HDD_MAIN_DISK, IDS_HDD_IDE, IDS_HDD_PM, Gb("524288.00"), Gb("524288.00")}}},
        {"announced three, one there",
         HddBlock(3, {{0x01, 8192, 0}}),
         {{"1", IDS_HDD_MAIN_DISK, IDS_HDD_IDE, IDS_HDD_PM, Gb("1.00"), Gb("1.00")}}},
    };
    for (const Case& c : cases) {
        // A fresh page for each case, so no rows of the previous block can linger.
        CHddSetupModel page;
        ASSERT_EQ(page.ParsePropertyBlock(0x6C, FrameOf(0x6C, c.block)), 1) << c.what;
        EXPECT_EQ(page.Rows(), c.rows) << c.what;
    }
}

// All 255 disks are really in the block, so the limit on the rows comes from the table and not
// from the end of the data. The count field keeps the 255 as read. No descriptor has bit 7, so
// there is one row per disk and the last is numbered 30.
TEST(HddPage, AnnouncedDisksAreBoundedByTheTable) {
    std::vector<Disk> disks(255, Disk{0x01, 8192, 0});
    CHddSetupModel page;
    ASSERT_EQ(page.ParsePropertyBlock(0x6C, FrameOf(0x6C, HddBlock(255, disks))), 1);
    EXPECT_EQ(page.m_byDiskCount, 255);
    auto rows = page.Rows();
    ASSERT_EQ(rows.size(), CHddSetupModel::kMaxDisks);
    EXPECT_EQ(rows.back().number, "30");
    // An empty reply fails, unlike a block that is merely short.
    EXPECT_EQ(page.ParsePropertyBlock(0x6C, ""), 0);
}

TEST(HddPage, UpdateSendsBackTheOptionAndThresholds) {
    CTableOwner owner;
    CRecordingWaits waits;
    CHddSetupModel page;
    page.SetConnection(&owner, 0, 0, 15, 1610, "Lobby");
    page.SetWaits(&waits);
    owner.gets["6C"] = FrameOf(0x6C, HddBlock(1, {{0x01, 8192, 0}}));
    ASSERT_EQ(page.GetInfoDVR(), 1);
    // Bit 0 only of the option byte 0x81.
    EXPECT_EQ(page.OnUpdate(), 1);
    // Only the first three bytes go back; the disk count and the entries are not part of the
    // update.
    EXPECT_EQ(owner.Sets(), std::vector<std::string>{FrameOf(0x6C, {1, 90, 80})});
    EXPECT_EQ(waits.waits, std::vector<int>{2000});
    page.m_nOverwrite = 0;
    owner.refuseSet = [](const std::string&) { return true; };
    EXPECT_EQ(page.OnUpdate(), 0);
    // The count stays at one because a refused update does not pause. The owner still records the
    // refused frame, which the next check reads.
    EXPECT_EQ(waits.waits.size(), 1u);
    EXPECT_EQ(owner.Sets().back(), FrameOf(0x6C, {0, 90, 80}));
}

namespace {
// Builds the 44 data bytes of 0x6E: the server in bytes 0-31, the port low byte first in 32-33,
// the start minute in byte 36 and the recipient count in byte 43. The offsets in the checks below
// rest on this layout.
std::vector<uint8_t> MailBlock(const std::string& server, uint16_t port, uint8_t users, uint8_t minute = 30) {
    std::vector<uint8_t> d(32, 0);
    // The server must not exceed 32 characters, or the copy would run past the vector. A shorter
    // one is followed by zeros.
    std::copy(server.begin(), server.end(), d.begin());
    d.push_back(static_cast<uint8_t>(port));
    d.push_back(static_cast<uint8_t>(port >> 8));
    for (uint8_t b : {uint8_t(0x05), uint8_t(8), minute, uint8_t(18), uint8_t(15), uint8_t(1), uint8_t(50), uint8_t(10),
                      uint8_t(0x05), users})
        d.push_back(b);
    return d;
}

// One use byte, eight name bytes padded with zeros, then the address without terminator or
// padding. The address length is therefore the frame's length byte less 9.
std::vector<uint8_t> UserBlock(uint8_t use, const std::string& name, const std::string& address) {
    std::vector<uint8_t> d{use};
    for (size_t k = 0; k < 8; ++k) d.push_back(k < name.size() ? static_cast<uint8_t>(name[k]) : 0);
    d.insert(d.end(), address.begin(), address.end());
    return d;
}

// The page reads recipients in pairs of a select and a get, but a scripted reply table cannot tell
// one get from the next. The fixture therefore swaps the reply whenever a select passes.
struct MailFixture : ::testing::Test {
    CTableOwner owner;
    CRecordingWaits waits;
    CMailSetupModel page;
    // Answers each select with the recipient it chose.
    std::vector<std::vector<uint8_t>> users;
    void SetUp() override {
        page.SetConnection(&owner, 0, 0, 15, 1610, "Lobby");
        page.SetWaits(&waits);
    }
    int Read(const std::vector<uint8_t>& settings) {
        owner.gets["6E"] = FrameOf(0x6E, settings);
        // The refusal hook sees each set frame before the get that follows, which makes it the
        // place to prepare that answer. It returns false, so nothing is refused, and it stays
        // installed after Read until a test replaces it.
        owner.refuseSet = [this](const std::string& f) {
            if (f.rfind("6f01", 0) == 0) {
                // The index follows command and length, as in 6f010171, where the digits at
                // position 4 are 01.
                size_t i = std::stoul(f.substr(4, 2), nullptr, 16);
                // An index past the list removes the reply, so the previous recipient is not read
                // a second time and the get goes unanswered.
                if (i < users.size())
                    owner.gets["6F006F"] = FrameOf(0x6F, users[i]);
                else
                    owner.gets.erase("6F006F");
            }
            return false;
        };
        return page.GetInfoDVR();
    }
};
}  // namespace

TEST_F(MailFixture, ReadsSettingsAndRecipients) {
    users = {UserBlock(1, "Kim", "kim@example.com"), UserBlock(0, "Lee12345", "lee@example.com")};
    const std::string server(32, 's');  // exactly 32 characters: no terminator
    // The settings come first because they hold the recipient count; then each recipient is
    // selected and read in turn.
    ASSERT_EQ(Read(MailBlock(server, 2000, 2, 15)), 1);
    EXPECT_EQ(owner.sent,
              (std::vector<std::string>{"Get:6E", "Set:6f010070", "Get:6F006F", "Set:6f010171", "Get:6F006F"}));
    EXPECT_EQ(page.m_strSmtpServer, server);
    EXPECT_EQ(page.m_wSmtpPort, 2000);
    // The minute lists go in tens, so an item is the minute divided by 10: 15 gives item 1 and 50
    // gives item 5. Sending it back yields 10, not 15.
    EXPECT_EQ(page.m_byStartMinItem, 1);  // 15 minutes select "10"
    EXPECT_EQ(page.m_byEndMinItem, 1);
    EXPECT_EQ(page.m_byEveryMinItem, 5);
    EXPECT_EQ(page.m_nEveryTime, 1);
    EXPECT_EQ(page.m_nEveryEvents, 0);
    EXPECT_EQ(page.m_nMailEnable, 1);
    EXPECT_TRUE(page.Event(CMailSetupModel::kAdminPwChanged));
    EXPECT_TRUE(page.Event(CMailSetupModel::kMotionDetect));
    ASSERT_EQ(page.m_Users.size(), 2u);
    EXPECT_EQ(page.m_Users[0], (MailRecipient{1, "Kim", "kim@example.com"}));
    EXPECT_EQ(page.m_Users[1], (MailRecipient{0, "Lee12345", "lee@example.com"}));

    // Port 2000 goes out as D0 07, the minute as 10, the server whole.
    const std::string s = page.SettingsFrame();
    EXPECT_EQ(s.substr(0, 4), "6e2c");
    // In the hex text the data start at character 4 and take two characters a byte, so data byte n
    // is found at 4 + n * 2. Port 2000 is 0x07D0.
    EXPECT_EQ(s.substr(4 + 32 * 2, 4), "d007");
    EXPECT_EQ(s.substr(4 + 36 * 2, 2), "0a");
    EXPECT_EQ(s.substr(4 + 43 * 2, 2), "02");
    // The frame to write differs from the one read: it begins with the row index, followed by the
    // use flag.
    EXPECT_EQ(page.RecipientFrame(1), FrameOf(0x78, {1,   0,   'L', 'e', 'e', '1', '2', '3', '4', '5', 'l', 'e', 'e',
                                                     '@', 'e', 'x', 'a', 'm', 'p', 'l', 'e', '.', 'c', 'o', 'm'}));
    owner.sent.clear();
    EXPECT_EQ(page.OnUpdate(), 1);
    EXPECT_EQ(owner.Sets(), page.UpdateFrames());
    // One settings frame and one for each of the two recipients.
    EXPECT_EQ(owner.Sets().size(), 3u);
    EXPECT_EQ(waits.waits, std::vector<int>{2000});
}

TEST_F(MailFixture, UnreadableRecipientFailsTheRead) {
    users = {UserBlock(1, "Kim", "kim@example.com")};
    // The settings announce two recipients and only one exists, so the select of index 1 gets no
    // answer and the whole read fails.
    EXPECT_EQ(Read(MailBlock("smtp", 25, 2)), 0);
    owner.gets.clear();
    owner.sent.clear();
    EXPECT_EQ(page.GetInfoDVR(), 0);
    // Without the settings there is no count, and so no select is sent.
    EXPECT_EQ(owner.sent, std::vector<std::string>{"Get:6E"});
}

// The last argument of FrameOf sets the length byte apart from the real data. Length 4 would make
// the address 4 - 9 bytes long and must give an empty one. Length 250 claims 241 address bytes
// where two exist, and the checksum behind them must not be taken for text. Length 209 fits its
// 200 bytes, which are cut to 128.
TEST_F(MailFixture, RecipientLengthsAndCountsAreBounded) {
    // Address length from the length byte: below 9, beyond the table, beyond the reply.
    struct Case {
        const char* what;
        std::string frame;
        std::string address;
    } cases[] = {
        {"length below 9", FrameOf(0x6F, UserBlock(1, "A", ""), 4), ""},
        {"length 9", FrameOf(0x6F, UserBlock(1, "A", ""), 9), ""},
        {"length past the reply", FrameOf(0x6F, UserBlock(1, "A", "ab"), 250), "ab"},
        {"address over 128 bytes", FrameOf(0x6F, UserBlock(1, "A", std::string(200, 'x')), 209), std::string(128, 'x')},
    };
    // One page serves all cases, so each reply has to replace the address of recipient 0 left by
    // the case before.
    for (const Case& c : cases) {
        ASSERT_EQ(page.ParsePropertyBlock(0x6F, c.frame, 0), 1) << c.what;
        EXPECT_EQ(page.m_Users[0].address, c.address) << c.what;
    }
    // A settings block announcing 255 recipients reads 100.
    users.assign(255, UserBlock(1, "N", "n@x"));
    ASSERT_EQ(Read(MailBlock("smtp", 25, 255)), 1);
    EXPECT_EQ(page.m_Users.size(), CMailSetupModel::kMaxRecipients);
    // The address is new, so the full list is the reason for the refusal and not a duplicate. The
    // hundred equal addresses already there show that reading does not check for duplicates.
    EXPECT_EQ(page.AddRecipient("New", "new@x"), CMailSetupModel::Edit::ListFull);
    EXPECT_EQ(CMailSetupModel::MessageOf(CMailSetupModel::Edit::ListFull), IDS_MAIL_LIST_FULL);
    // One settings frame and 100 recipients. The count sent is the size of the list, 0x64, not the
    // 255 announced.
    EXPECT_EQ(page.UpdateFrames().size(), 101u);
    EXPECT_EQ(page.SettingsFrame().substr(4 + 43 * 2, 2), "64");
}

TEST_F(MailFixture, AddChangeAndDeleteRecipients) {
    users = {UserBlock(1, "Kim", "kim@example.com"), UserBlock(1, "Lee", "lee@example.com")};
    ASSERT_EQ(Read(MailBlock("smtp", 25, 2)), 1);
    using E = CMailSetupModel::Edit;
    // OK without a change is no duplicate of itself; another row's address is.
    EXPECT_EQ(page.ChangeRecipient(0, "Kim", "kim@example.com"), E::Done);
    EXPECT_EQ(page.ChangeRecipient(0, "Park", "lee@example.com"), E::Duplicate);
    EXPECT_EQ(CMailSetupModel::MessageOf(E::Duplicate), IDS_MAIL_DUPLICATE);
    // A refused change leaves the row as it was, the name included.
    EXPECT_EQ(page.m_Users[0].name, "Kim");
    // Duplicates are judged by address; a different name does not help.
    EXPECT_EQ(page.AddRecipient("Other", "kim@example.com"), E::Duplicate);
    EXPECT_EQ(page.AddRecipient("Park", ""), E::Empty);
    EXPECT_EQ(page.AddRecipient("ParkJiSung", "park@example.com"), E::Done);  // name cut to 8
    // A new recipient starts with the use flag on.
    EXPECT_EQ(page.m_Users[2], (MailRecipient{1, "ParkJiSu", "park@example.com"}));
    page.SetRecipientUse(2, false);
    // Row index 02, then use flag 00.
    EXPECT_EQ(page.RecipientFrame(2).substr(4, 4), "0200");

    // Rows renumber after a delete; deleting the only one leaves count 0 and no 0x78.
    page.DeleteRecipient(0);
    EXPECT_EQ(page.RecipientFrame(0).substr(4, 2), "00");
    EXPECT_EQ(page.m_Users[0].name, "Lee");
    page.DeleteRecipient(0);
    page.DeleteRecipient(0);
    page.DeleteRecipient(0);  // nothing left: no effect
    owner.sent.clear();
    EXPECT_EQ(page.OnUpdate(), 1);
    ASSERT_EQ(owner.Sets().size(), 1u);
    EXPECT_EQ(owner.Sets()[0].substr(4 + 43 * 2, 2), "00");
}

TEST_F(MailFixture, PortTheFrameCannotCarryRefusesTheUpdate) {
    // 2048 is read without complaint; the limit applies only when the page is sent. It is 0x0800,
    // one above the largest accepted port, 2047 or 0x07FF.
    ASSERT_EQ(Read(MailBlock("smtp", 2048, 0)), 1);
    EXPECT_EQ(page.UpdateRefusal(), IDS_MAIL_PORT_RANGE);
    owner.sent.clear();
    EXPECT_EQ(page.OnUpdate(), 0);
    // The port is checked before anything goes out, so the unit is not left with half an update.
    EXPECT_TRUE(owner.sent.empty());
    page.m_wSmtpPort = 2047;
    EXPECT_EQ(page.UpdateRefusal(), 0);
    EXPECT_EQ(page.SettingsFrame().substr(4 + 32 * 2, 4), "ff07");

    // A refused recipient stops the later ones.
    users.clear();
    page.AddRecipient("A", "a@x");
    page.AddRecipient("B", "b@x");
    owner.sent.clear();
    owner.refuseSet = [](const std::string& f) { return f.rfind("78", 0) == 0; };
    EXPECT_EQ(page.OnUpdate(), 0);
    // The settings and the first recipient were sent; the refusal of the latter kept the second
    // from going out.
    EXPECT_EQ(owner.Sets().size(), 2u);
}
