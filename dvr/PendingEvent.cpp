/*
 * Packs a received event into a heap record and posts its pointer to the main dialog. Each
 * overload marks its source, and fields it does not fill keep their defaults.
 */
#include "dvr/PendingEvent.h"

namespace {

bool Post(std::unique_ptr<PendingEvent> p) {
    // p still owns the record here, so a failed post frees it on return.
    if (!PostToMainDialog(WM_EVENT_RECEIVED, 0, reinterpret_cast<intptr_t>(p.get()))) return false;
    p.release();  // the handler owns it now
    return true;
}

}  // namespace

bool AddEventReceived(int nSite, int nUnit, const std::string& strField, const std::string& strHost, int nPort) {
    auto p = std::make_unique<PendingEvent>();
    p->source = PendingEvent::ClientChannel;
    p->nSite = nSite;
    p->nUnit = nUnit;
    p->strHost = strHost;
    p->nPort = nPort;
    p->strField = strField;
    return Post(std::move(p));
}

bool AddEventReceived(int nUniqueIden, const std::string& strField, const std::string& strHost) {
    auto p = std::make_unique<PendingEvent>();
    p->source = PendingEvent::WatchPort;
    p->nUniqueIden = nUniqueIden;
    p->strHost = strHost;
    p->strField = strField;
    return Post(std::move(p));
}
