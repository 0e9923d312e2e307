/*
 * Defines the stop flag, initially clear, and the shared mutex.
 */
#include "platform/ProcessGlobals.h"

std::atomic<bool> g_bThreadDestroy{false};
std::mutex g_csWatchParam;
