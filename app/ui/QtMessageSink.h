#pragma once
// IMessageSink for a Qt window: PostMessage, from any thread, posts a
// CPostedMessageEvent to the receiver, handled later on the receiver's thread.
#include <QObject>
#include <QPointer>
#include <map>
#include <mutex>

#include "app/ui/PostedMessageEvent.h"
#include "platform/Messages.h"

class CQtMessageSink : public IMessageSink {
public:
    explicit CQtMessageSink(QObject* receiver);

    void PostMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // Messages whose lParam is a heap object: how to free one that is never
    // handled (the window closed first).
    void SetParamFree(uint32_t msg, CPostedMessageEvent::FreeFn free);

private:
    QObject* m_pReceiver;
    std::mutex m_csFree;
    std::map<uint32_t, CPostedMessageEvent::FreeFn> m_FreeFns;
};
