#pragma once
// A message posted to the main dialog, carried as a Qt posted event. The
// receiving window handles it on its own thread.
#include <QEvent>
#include <cstdint>

class CPostedMessageEvent : public QEvent {
public:
    // Frees an lParam that is a heap object when the event is dropped unhandled.
    using FreeFn = void (*)(intptr_t);

    static QEvent::Type EventType();

    CPostedMessageEvent(uint32_t msg, uintptr_t wParam, intptr_t lParam, FreeFn free = nullptr);
    ~CPostedMessageEvent() override;

    uint32_t Message() const { return m_nMessage; }
    uintptr_t WParam() const { return m_wParam; }
    // The handler takes over a heap lParam by taking it.
    intptr_t LParam() const { return m_lParam; }
    intptr_t TakeLParam() {
        m_pfnFree = nullptr;
        return m_lParam;
    }

private:
    uint32_t m_nMessage;
    uintptr_t m_wParam;
    intptr_t m_lParam;
    FreeFn m_pfnFree;
};
