/*
 * Carries a message number and its two parameters through Qt's event queue; the destructor frees
 * the lParam unless TakeLParam has cleared the free function first.
 */
#include "app/ui/PostedMessageEvent.h"

QEvent::Type CPostedMessageEvent::EventType() {
    static const QEvent::Type s_Type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return s_Type;
}

CPostedMessageEvent::CPostedMessageEvent(uint32_t msg, uintptr_t wParam, intptr_t lParam, FreeFn free)
    : QEvent(EventType()), m_nMessage(msg), m_wParam(wParam), m_lParam(lParam), m_pfnFree(free) {}

CPostedMessageEvent::~CPostedMessageEvent() {
    if (m_pfnFree && m_lParam) m_pfnFree(m_lParam);
}
