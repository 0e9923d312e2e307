// The channel stills before the remote setup: what the reply headers decide,
// the halves of a dual field, a fetch from the simulator, and a silent unit
// that is given up within the bound with its worker joined.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "dvr/StreamFrameReply.h"
#include "setup/ChannelImageFetch.h"
#include "tests/setup/SetupFakes.h"
#include "tools/dvrsim/SimServer.h"

namespace {
// Builds a reply by hand, so a case can combine any header values. The defaults, length 100 and
// not refused, describe a reply with a picture to decode, and a case spells them out only when it
// tests them.
StreamFrameReply Reply(int sub, int status, int mode, uint32_t length = 100, bool refused = false) {
    StreamFrameReply r;
    r.nSubInfo = sub;
    r.nStatus = status;
    r.nVideoMode = mode;
    r.nContentLength = length;
    r.bRefused = refused;
    return r;
}
}  // namespace

// Each row is one reply, the channel that was asked for and the plan expected from
// PlanChannelStill. Sub info 135 is 128 + 7: asked for channel 7 it yields the partner, asked for
// channel 2 the other half. The partner gets its status with the nibbles exchanged, 0x21 becoming
// 0x12. Bit 0 of the mode marks PAL, and lengths of 0 and 65537 are both skipped.
TEST(ChannelStills, ReplyHeadersDecideWhatIsDecoded) {
    struct Case {
        StreamFrameReply reply;
        int channel;
        bool refused, skip, dual, partner, pal;
        int status;
    } cases[] = {
        {Reply(135, 0x21, 0), 7, false, false, true, true, false, 0x12},  // partner of a 2/7 dual field
        {Reply(135, 0x21, 0), 2, false, false, true, false, false, 0x21},
        {Reply(135, 0x05, 0), 7, false, false, true, true, false, 0x05},  // below 16: the low nibble
        {Reply(3, 0x08, 1 << 13), 3, false, true, false, false, false, 0x08},   // video loss
        {Reply(3, 0x00, 1 << 13), 3, false, true, false, false, false, 0},      // no signal bits
        {Reply(3, 0x08, 1 << 14), 3, false, false, false, false, false, 0x08},  // bit 14 is the partner's
        {Reply(3, 0x01, 1), 3, false, false, false, false, true, 0x01},
        {Reply(3, 0x01, 0, 0), 3, false, true, false, false, false, 0x01},
        {Reply(3, 0x01, 0, 65537), 3, false, true, false, false, false, 0x01},
        {Reply(3, 0x01, 0, 100, true), 3, true, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        const ChannelStillPlan p = PlanChannelStill(c.reply, c.channel);
        EXPECT_EQ(p.refused, c.refused) << c.channel << " " << *c.reply.nSubInfo;
        // A refused reply is judged by that flag alone, so the remaining columns of its row are
        // only fillers.
        if (c.refused) continue;
        EXPECT_EQ(p.skip, c.skip) << *c.reply.nStatus << " " << *c.reply.nVideoMode << " " << c.reply.nContentLength;
        EXPECT_EQ(p.dual, c.dual);
        EXPECT_EQ(p.partner, c.partner);
        EXPECT_EQ(p.pal, c.pal);
        EXPECT_EQ(p.status, c.status);
    }
}

TEST(ChannelStills, DualFieldHalvesFillTheWholePicture) {
    std::vector<uint32_t> decoded(CChannelStills::kValues), out(CChannelStills::kValues);
    // Every row of the source is the same, so an output value tells which column it was taken
    // from.
    for (size_t i = 0; i < decoded.size(); ++i) decoded[i] = static_cast<uint32_t>(i % 704);  // value = column
    CopyChannelStill(decoded.data(), true, true, true, out.data());
    EXPECT_EQ(out[0], 352u);
    // The partner half starts at column 352 and spreads 336 columns over 704. The last pixel takes
    // 703 * 336 / 704 = 335.5, cut to 335, so column 687, and the last 16 source columns are not
    // reached.
    EXPECT_EQ(out[703], 352u + static_cast<uint32_t>(703 * (336.0f / 704.0f)));
    EXPECT_LT(out[703], 704u - 16);
    CopyChannelStill(decoded.data(), true, false, false, out.data());
    // The other half starts at column 0 and spreads 332 columns, so the last pixel of the second
    // row comes from column 331.
    EXPECT_EQ(out[704 + 703], static_cast<uint32_t>(703 * (332.0f / 704.0f)));
    // Without a dual field the picture is copied unscaled, value for value.
    CopyChannelStill(decoded.data(), false, false, true, out.data());
    EXPECT_EQ(out, decoded);
}

class StillFetchSim : public ::testing::TestWithParam<int> {};

TEST_P(StillFetchSim, EveryChannelOfTheModelGetsAPictureAndTheRenderPausesMeanwhile) {
    CSimServer sim;
    SimUnitConfig cfg;
    cfg.nModel = GetParam();
    CSimUnit& unit = sim.AddUnit(cfg);
    std::string err;
    ASSERT_TRUE(sim.Start(err)) << err;
    CFakeUnitTree tree;
    tree.units[{0, 0}] = {"Lobby", unit.Host(), unit.Port(), "admin", "1234", GetParam(), 1};
    CChannelStills stills;
    std::vector<bool> paused;
    std::vector<int> messages;
    // The lambdas refer to the two vectors above, which must outlive the fetch; declared earlier,
    // they are destroyed later.
    CChannelImageFetch fetch(tree, stills,
                             {[&](bool p) { paused.push_back(p); }, [&](int id) { messages.push_back(id); }, {}});
    fetch.FetchChannelImages(0, 0);
    const int n = GetParam() == 910 ? 9 : 16;
    std::vector<int> expected;
    for (int c = 0; c < n; ++c) expected.push_back(c);
    EXPECT_EQ(fetch.RequestedChannels(), expected);
    EXPECT_EQ(fetch.LastResult(), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(paused, (std::vector<bool>{true, false}));
    for (int c = 0; c < n; ++c) {
        const auto* px = reinterpret_cast<const uint32_t*>(stills.Picture(c));
        ASSERT_NE(px, nullptr) << c;
        bool any = false;
        // Sampling every 997th value keeps the check quick, and since 997 is prime the samples
        // wander over the columns instead of staying in one.
        for (size_t i = 0; i < CChannelStills::kValues && !any; i += 997) any = px[i] != 0;
        EXPECT_TRUE(any) << "channel " << c << " decoded to black";
    }
    // The first channel beyond the model has no picture: 9 for the 910, 16 for the 1610.
    EXPECT_EQ(stills.Picture(n), nullptr);
}

INSTANTIATE_TEST_SUITE_P(SixteenAndNine, StillFetchSim, ::testing::Values(1610, 910));

TEST(ChannelStills, ASilentUnitIsGivenUpWithinTheBoundAndItsWorkerJoined) {
    // A unit that takes the connection and never answers.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // The port stays zero, so bind picks a free one and getsockname below reads back which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    // Nothing calls accept; the kernel completes the handshake from the backlog, so the connect
    // succeeds and the request then waits for a reply that does not come.
    ASSERT_EQ(::listen(fd, 4), 0);
    CFakeUnitTree tree;
    tree.units[{0, 0}] = {"Silent", "127.0.0.1", ntohs(a.sin_port), "admin", "1234", 1610, 1};
    CChannelStills stills;
    std::vector<int> messages;
    CChannelImageFetch fetch(tree, stills, {{}, [&](int id) { messages.push_back(id); }, {}});
    // Must be set before the fetch starts. The limit of 2500 ms below leaves ample room over these
    // 300 ms for a slow machine.
    fetch.m_Wait = std::chrono::milliseconds(300);
    const auto t0 = std::chrono::steady_clock::now();
    fetch.FetchChannelImages(0, 0);
    const auto took = std::chrono::steady_clock::now() - t0;
    ::close(fd);
    EXPECT_LT(took, std::chrono::milliseconds(2500));
    EXPECT_EQ(fetch.LastResult(), -1);
    EXPECT_EQ(messages, (std::vector<int>{IDS_STILLS_NO_SERVER}));
    // The first silence ends the whole fetch: channel 0 was asked, and the other 15 are not tried.
    EXPECT_EQ(fetch.RequestedChannels(), (std::vector<int>{0}));
    EXPECT_EQ(stills.Picture(0), nullptr);
}
