/*
 * Posts heap-allocated ints from a plain thread through the sink to a QObject and counts who frees
 * them. The receiver either takes the pointer out of the event and deletes it, or leaves it there
 * for the function registered for message 0x500.
 */
#include <QObject>
#include <atomic>
#include <thread>
#include <vector>

#include "tests/app/ui/UiTestEnv.h"
#include "app/ui/PostedMessageEvent.h"
#include "app/ui/QtMessageSink.h"

namespace {
std::atomic<int> g_nFreed{0};
void FreeInt(intptr_t p) {
    delete reinterpret_cast<int*>(p);
    ++g_nFreed;
}

struct CReceiver : QObject {
    std::vector<int> got;
    bool bTake = true;
    void customEvent(QEvent* e) override {
        if (e->type() != CPostedMessageEvent::EventType()) return;
        auto* m = static_cast<CPostedMessageEvent*>(e);
        if (!bTake) return;
        // From here the handler owns the int, so FreeInt must not run for it.
        auto* p = reinterpret_cast<int*>(m->TakeLParam());
        got.push_back(*p + static_cast<int>(m->WParam()));
        delete p;
    }
};
}  // namespace

TEST(PostedMessage, CrossThreadPostsArriveInOrderAndDroppedOnesAreFreed) {
    UiApp();
    g_nFreed = 0;
    {
        CReceiver r;
        CQtMessageSink sink(&r);
        sink.SetParamFree(0x500, FreeInt);
        std::thread([&] {
            for (int i = 0; i < 5; ++i) sink.PostMessage(0x500, i, reinterpret_cast<intptr_t>(new int(10 * i)));
        }).join();
        ASSERT_TRUE(WaitUntil([&] { return r.got.size() == 5; }));
        EXPECT_EQ(r.got, (std::vector<int>{0, 11, 22, 33, 44}));
        EXPECT_EQ(g_nFreed.load(), 0);  // taken by the handler

        // Unhandled, and left queued when the receiver goes away.
        r.bTake = false;
        sink.PostMessage(0x500, 0, reinterpret_cast<intptr_t>(new int(1)));
        // Delivers now; the untaken pointer is freed with its event.
        QCoreApplication::sendPostedEvents(&r);
        EXPECT_EQ(g_nFreed.load(), 1);
        // Never delivered: destroying the receiver discards it, making the count 2.
        sink.PostMessage(0x500, 0, reinterpret_cast<intptr_t>(new int(2)));
    }
    EXPECT_EQ(g_nFreed.load(), 2);
}
