#pragma once
// Messages posted to the main dialog from any thread. Workers never touch a
// widget: they post, and the main dialog handles the message on its own thread.
#include <cstdint>

constexpr uint32_t WM_USER = 0x0400;
constexpr uint32_t WM_LIVE_SLOT_ENDED = WM_USER + 11;      // wParam slot
constexpr uint32_t WM_STARTUP_LOGIN = WM_USER + 13;
constexpr uint32_t WM_MOTION_SEARCH_ENDED = WM_USER + 14;
constexpr uint32_t WM_SEARCH_ENDED = WM_MOTION_SEARCH_ENDED;  // every search job posts it when it ends
constexpr uint32_t WM_TRAY_NOTIFY = WM_USER + 20;
constexpr uint32_t WM_SHOW_EVENT_POPUP = WM_USER + 21;
constexpr uint32_t WM_EVENT_CHANNEL_CLOSED = WM_USER + 100;
constexpr uint32_t WM_SLIDER_RELEASED = 0x28D1;             // wParam control id, lParam position

class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    virtual void PostMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
};

// The main dialog registers itself while it exists (nullptr to remove).
void SetMainDialogSink(IMessageSink* sink);

// Posts to the main dialog. False when there is none; a caller that passed a
// heap object in lParam then still owns it.
bool PostToMainDialog(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
