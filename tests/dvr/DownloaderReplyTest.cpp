// The reply rules of the live stream client, fed with given reply texts.
#include <gtest/gtest.h>

#include "dvr/Downloader.h"
#include "tests/dvr/FakeScreen.h"
#include "tests/dvr/FakeStreamHost.h"

namespace {

struct ReplyFixture : ::testing::Test {
    CFakeStreamHost host;
    CFakeScreen screen;
    FrameQueue queue;
    std::unique_ptr<CDownloader> d;

    void Make(int model = 1610) {
        DownloaderUnit u;
        u.m_strName = "A unit with a long name";
        u.m_strHost = "127.0.0.1";
        u.m_nModelCode = model;
        d = std::make_unique<CDownloader>(0, 2, u, host, queue, screen);
        d->m_bRun = 1;  // as while the thread runs
    }
    void SetUp() override { Make(); }

    // A reply with the given header lines, a body of n bytes and its length.
    static HttpResponse Reply(const std::string& lines, size_t n, const char* time = "2024-01-31 23:59:58",
                              long long contentLength = -1) {
        HttpResponse r;
        r.strHeaders = "HTTP/1.1 200 OK\r\n" + lines;
        if (time) r.strHeaders += std::string("RTime: ") + time + "\r\n";
        r.strHeaders += "Content-Length: " + std::to_string(contentLength < 0 ? (long long)n : contentLength) + "\r\n\r\n";
        r.nStatus = 200;
        r.bHeadersComplete = true;
        r.body.assign(n, 0xAB);
        return r;
    }
    CDownloader::ReplyResult Feed(int ch, const HttpResponse& r, HttpError e = HttpError::None) {
        return d->ProcessLiveReply(ch, e, r);
    }
    int Queued() const { return queue.Count(); }
};

}  // namespace

TEST_F(ReplyFixture, SubInfoGivesDualPartnerAndSecondHalfAndSwapsTheStatus) {
    Feed(3, Reply("RSubInfo: 200\r\nRStatus: 033\r\n", 10));
    EXPECT_EQ(d->m_bDual[3], 1);
    EXPECT_EQ(d->m_nPartner[3], 8);
    EXPECT_EQ(d->m_bSecondHalf[3], 0);
    EXPECT_EQ(d->m_byStatus[3], 0x21);

    Feed(3, Reply("RSubInfo: 131\r\nRStatus: 033\r\n", 10));
    EXPECT_EQ(d->m_nPartner[3], 3);
    EXPECT_EQ(d->m_bSecondHalf[3], 1);
    EXPECT_EQ(d->m_byStatus[3], 0x12);

    // Without RSubInfo the field is single; partner and half stay.
    Feed(3, Reply("RStatus: 033\r\n", 10));
    EXPECT_EQ(d->m_bDual[3], 0);
    EXPECT_EQ(d->m_nPartner[3], 3);
    EXPECT_EQ(d->m_byStatus[3], 0x21);
}

TEST_F(ReplyFixture, VideoModeNamesAnotherPartnerOnly) {
    Feed(2, Reply("VideoMode: 05376\r\n", 10));
    EXPECT_EQ(d->m_nPartner[2], 5);
    EXPECT_EQ(d->m_wVideoMode[2], 0x1500);
    Feed(5, Reply("RSubInfo: 137\r\nVideoMode: 05376\r\n", 10));
    EXPECT_EQ(d->m_nPartner[5], 9);  // 0x1500 names the channel itself
}

TEST_F(ReplyFixture, PartnerBeyondTheUnitsChannelsIsNotBelieved) {
    Make(910);
    Feed(3, Reply("RSubInfo: 140\r\nRStatus: 033\r\n", 10));  // partner 12 on a 9-channel unit
    EXPECT_EQ(d->m_bDual[3], 0);
    EXPECT_EQ(d->m_nPartner[3], -1);
    EXPECT_EQ(d->m_byStatus[3], 33);
    Feed(4, Reply("VideoMode: 07168\r\n", 10));  // 0x1C00: partner 12
    EXPECT_EQ(d->m_nPartner[4], -1);
    Feed(4, Reply("RSubInfo: 136\r\n", 10));
    EXPECT_EQ(d->m_nPartner[4], 8);
    EXPECT_EQ(d->m_bDual[4], 1);
}

TEST_F(ReplyFixture, TitlesLoseTheirCr) {
    Feed(0, Reply("CameraTitle: Door\r\n", 10));
    EXPECT_EQ(d->m_strTitle[0], "Door");
    Feed(0, Reply("CameraTitle: ABCDEFGHIJKLMNOPQRS\r\n", 10));
    EXPECT_EQ(d->m_strTitle[0], "");
    Feed(0, Reply("CameraTitle: ABCDEFGHIJKLMNOP\r\n", 10));
    EXPECT_EQ(d->m_strTitle[0], "ABCDEFGHIJKLMNOP");
    Feed(0, Reply("", 10));
    EXPECT_EQ(d->m_strTitle[0], "");
}

TEST_F(ReplyFixture, ContentLengthOneTo65536IsReadOthersOnlyUpdateState) {
    struct Case {
        size_t n;
        bool queued;
    } cases[] = {{65536, true}, {1, true}, {65537, false}, {0, false}};
    for (const auto& c : cases) {
        queue.Reset();
        HttpResponse r = Reply("RStatus: 004\r\nCameraTitle: T" + std::to_string(c.n) + "\r\n", c.n);
        if (c.n > 65536) r.body.resize(65536);  // the client stops reading there
        Feed(1, r, c.n > 65536 ? HttpError::BodyTooLarge : HttpError::None);
        EXPECT_EQ(Queued(), c.queued ? 1 : 0) << c.n;
        EXPECT_EQ(d->m_nContentLength[1], c.n);
        EXPECT_EQ(d->m_strTitle[1], "T" + std::to_string(c.n));
        EXPECT_EQ(d->m_byStatus[1], 4);
    }
    // The render thread still sees the last field that was really read.
    uint32_t n = 0;
    ASSERT_NE(d->GetChannelField(1, n), nullptr);
    EXPECT_EQ(n, 1u);
}

TEST_F(ReplyFixture, FieldIsCopiedByteForByteAndQueuedWithTheSlot) {
    HttpResponse r = Reply("", 300);
    for (size_t i = 0; i < r.body.size(); ++i) r.body[i] = static_cast<uint8_t>(i * 7);
    Feed(6, r);
    FrameEntry e;
    ASSERT_TRUE(queue.Take(e));
    EXPECT_EQ(e.nSlot, 2);
    EXPECT_EQ(e.nChannel, 6);
    uint32_t n = 0;
    const uint8_t* p = d->GetChannelField(6, n);
    ASSERT_EQ(n, 300u);
    EXPECT_TRUE(std::equal(r.body.begin(), r.body.end(), p));
    EXPECT_EQ(d->GetRecordTime().wYear, 2024);
    EXPECT_EQ(d->GetRecordTime().wSecond, 58);
}

TEST_F(ReplyFixture, NoPictureAndVideoLoss) {
    // No picture, nothing recorded: status 0x10, drawn, still read and queued.
    Feed(0, Reply("VideoMode: 08192\r\nRStatus: 000\r\n", 10));
    EXPECT_EQ(d->m_byStatus[0], 0x10);
    EXPECT_EQ(Queued(), 1);
    ASSERT_EQ(screen.Losses().size(), 1u);
    EXPECT_EQ(screen.Losses()[0].nStatus, 0x10);
    EXPECT_EQ(screen.Losses()[0].strName, "A unit with a l");  // the first 15 characters

    // No picture with video loss: blank, not read, loss cell drawn with 8.
    Feed(1, Reply("VideoMode: 08192\r\nRStatus: 008\r\n", 10));
    EXPECT_EQ(d->m_byStatus[1], 0xFF);
    EXPECT_EQ(Queued(), 1);
    EXPECT_EQ(screen.Losses().back().nStatus, 8);

    // Covert: blank, loss cell drawn with 0xFF.
    Feed(2, Reply("VideoMode: 08256\r\nRStatus: 001\r\n", 10));
    EXPECT_EQ(d->m_byStatus[2], 0xFF);
    EXPECT_EQ(screen.Losses().back().nStatus, 0xFF);

    // Plain video loss: not read, loss cell with 8.
    size_t before = screen.Losses().size();
    Feed(3, Reply("RStatus: 009\r\n", 10));
    EXPECT_EQ(Queued(), 1);
    ASSERT_EQ(screen.Losses().size(), before + 1);
    EXPECT_EQ(screen.Losses().back().nStatus, 8);

    // A second half uses bit 14 for its own picture.
    Feed(4, Reply("RSubInfo: 132\r\nVideoMode: 08192\r\nRStatus: 001\r\n", 10));
    EXPECT_EQ(d->m_byStatus[4], 0x10);  // swapped: own status 0, partner 1
    EXPECT_EQ(Queued(), 2);
}

TEST_F(ReplyFixture, QueueingFollowsViewMaskCellsAndPartner) {
    host.m_wView = 0;
    host.m_wSave = 1 << 5;
    Feed(5, Reply("", 10));
    EXPECT_EQ(Queued(), 0);  // saved, not viewed: written, not queued
    EXPECT_EQ(host.m_nClipOpens.load(), 1);
    EXPECT_EQ(host.m_nClipWrites.load(), 1);

    host.m_wView = 1 << 9;
    Feed(5, Reply("RSubInfo: 137\r\n", 10));  // dual with 9, which is viewed
    EXPECT_EQ(Queued(), 1);
    EXPECT_EQ(host.m_nClipOpens.load(), 1);  // one clip for the thread's life
    EXPECT_EQ(host.m_nClipWrites.load(), 2);

    screen.m_bAllCells = false;
    screen.m_nCellMask = 0;
    Feed(5, Reply("RSubInfo: 137\r\n", 10));
    EXPECT_EQ(Queued(), 1);  // the partner has no cell

    host.m_wView = 0xFFFF;
    screen.m_bAllCells = true;
    host.m_bWindow = false;
    Feed(7, Reply("", 10));
    EXPECT_EQ(Queued(), 1);  // no main window: nothing read
}

TEST_F(ReplyFixture, FailuresRefusalAndMissingTime) {
    HttpResponse big = Reply("X: " + std::string(300, 'x') + "\r\n", 10);
    EXPECT_EQ(Feed(0, big), CDownloader::REPLY_FAILED);
    EXPECT_EQ(screen.LastDateBar(), "Network failed");

    HttpResponse noLength;
    noLength.strHeaders = "HTTP/1.1 200 OK\r\nRStatus: 001\r\n\r\n";
    noLength.bHeadersComplete = true;
    EXPECT_EQ(Feed(0, noLength), CDownloader::REPLY_FAILED);

    HttpResponse partial;
    EXPECT_EQ(Feed(0, partial, HttpError::Timeout), CDownloader::REPLY_FAILED);
    EXPECT_EQ(screen.DateBars(), 3);

    EXPECT_EQ(Feed(0, Reply("RetString: 5\r\n", 0)), CDownloader::REPLY_REFUSED);
    EXPECT_EQ(Feed(0, Reply("", 10), HttpError::Aborted), CDownloader::REPLY_ABORTED);

    // Cut off mid-body: headers count, nothing is queued.
    HttpResponse cut = Reply("CameraTitle: Cut\r\n", 5, "2024-01-31 23:59:58", 10);
    EXPECT_EQ(Feed(1, cut, HttpError::Transfer), CDownloader::REPLY_FAILED);
    EXPECT_EQ(d->m_strTitle[1], "Cut");
    EXPECT_EQ(Queued(), 0);
    EXPECT_EQ(screen.DateBars(), 3);

    EXPECT_EQ(Feed(1, Reply("", 10, nullptr)), CDownloader::REPLY_OK);
    EXPECT_EQ(Queued(), 0);
}

TEST_F(ReplyFixture, ClipOpensOnceForASavedFieldAndWritesOnlyReadBodies) {
    host.m_wSave = 1;
    Feed(0, Reply("", 5, "2024-01-31 23:59:58", 10), HttpError::Transfer);  // cut off
    EXPECT_EQ(host.m_nClipOpens.load(), 1);
    EXPECT_EQ(host.m_nClipWrites.load(), 0);
    Feed(0, Reply("", 10, nullptr));  // no time: neither
    Feed(1, Reply("", 10));           // not saved
    EXPECT_EQ(host.m_nClipWrites.load(), 0);
    Feed(0, Reply("", 10));
    Feed(1, Reply("RSubInfo: 128\r\n", 10));  // dual with the saved channel 0
    EXPECT_EQ(host.m_nClipOpens.load(), 1);
    EXPECT_EQ(host.m_nClipWrites.load(), 2);
}
