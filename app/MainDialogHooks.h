#pragma once
// Where the subsystems plug into the main dialog. A null pointer means that
// side is not part of this build; its steps are skipped.
#include "app/AccountServices.h"
#include "app/EventServices.h"
#include "app/RecordedServices.h"
#include "app/RemoteSetupServices.h"
#include "app/RenderThreadControl.h"
#include "app/StreamSlots.h"
#include "platform/SessionState.h"

struct CMainDialogHooks {
    IAccountServices* pAccounts = nullptr;
    // Who is logged in: asked by the menu rules and the shut-down saves.
    ISessionState* pSession = nullptr;
    IRenderThreadControl* pRenderThread = nullptr;
    IStreamSlots* pStreams = nullptr;
    IRecordedServices* pRecorded = nullptr;
    IEventServices* pEvents = nullptr;
    IRemoteSetupServices* pRemoteSetup = nullptr;
};
