#pragma once
// Where the subsystems plug into the main dialog. A null pointer means that
// side is not part of this build; its steps are skipped.
#include "app/AccountServices.h"
#include "app/EventServices.h"
#include "app/RecordedServices.h"
#include "app/RemoteSetupServices.h"
#include "app/RenderThreadControl.h"
#include "app/StreamSlots.h"

struct CMainDialogHooks {
    IAccountServices* pAccounts = nullptr;
    IRenderThreadControl* pRenderThread = nullptr;
    IStreamSlots* pStreams = nullptr;
    IRecordedServices* pRecorded = nullptr;
    IEventServices* pEvents = nullptr;
    IRemoteSetupServices* pRemoteSetup = nullptr;
};
