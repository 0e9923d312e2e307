/*
 * Keeps one sink pointer under a mutex and posts with the lock held, so removing the sink waits
 * for a post under way.
 */
#include "platform/Messages.h"

#include <mutex>

namespace {
std::mutex g_csSink;
IMessageSink* g_pSink = nullptr;
}  // namespace

void SetMainDialogSink(IMessageSink* sink) {
    std::lock_guard<std::mutex> lock(g_csSink);
    g_pSink = sink;
}

bool PostToMainDialog(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    std::lock_guard<std::mutex> lock(g_csSink);
    if (!g_pSink) return false;
    g_pSink->PostMessage(msg, wParam, lParam);
    return true;
}
