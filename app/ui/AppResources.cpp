#include "app/ui/AppResources.h"

#include <QtGlobal>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void InitQdvrResources() {
    Q_INIT_RESOURCE(qdvr_resources);
}

void InitAppResources() {
    static const bool s_bDone = (InitQdvrResources(), true);
    (void)s_bDone;
}
