#pragma once
// Process-wide state shared by the main dialog and the event receive threads.
#include <atomic>
#include <mutex>

// Set by the main window's destruction: every event receive thread ends.
extern std::atomic<bool> g_bThreadDestroy;

// Guards the event-channel table and its channel records.
extern std::mutex g_csWatchParam;
