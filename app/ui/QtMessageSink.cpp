/*
 * Turns PostMessage calls into Qt posted events, attaching the free function registered for that
 * message number. SetParamFree therefore has to run before the posts it is meant for. The lock
 * covers the table only, not the posting.
 */
#include "app/ui/QtMessageSink.h"

#include <QCoreApplication>

CQtMessageSink::CQtMessageSink(QObject* receiver) : m_pReceiver(receiver) {}

void CQtMessageSink::SetParamFree(uint32_t msg, CPostedMessageEvent::FreeFn free) {
    std::lock_guard<std::mutex> lock(m_csFree);
    m_FreeFns[msg] = free;
}

void CQtMessageSink::PostMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    CPostedMessageEvent::FreeFn free = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_csFree);
        auto it = m_FreeFns.find(msg);
        if (it != m_FreeFns.end()) free = it->second;
    }
    // postEvent is thread-safe and takes ownership of the event.
    QCoreApplication::postEvent(m_pReceiver, new CPostedMessageEvent(msg, wParam, lParam, free));
}
