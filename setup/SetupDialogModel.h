#pragma once
// The remote setup dialog without its window: the pages in sheet order, the
// Update of the active page between the start and completion frames, and the
// keep-alive every 30 s. Everything runs on the dialog's thread; a keep-alive
// that falls due while an Update runs is skipped, so the two never overlap.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "setup/SetupOwner.h"
#include "setup/SetupPageModel.h"
#include "setup/SetupWaits.h"

class CSetupDialogModel {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using MessageSink = std::function<void(int stringId, const std::string& text)>;

    static constexpr std::chrono::milliseconds kKeepAlivePeriod{30000};
    static constexpr int kBackupSheetIndex = 9;

    // clock may be empty (the steady clock); waits may be null (no pauses).
    CSetupDialogModel(ISetupOwner& owner, int site, int unit, ISetupWaits* waits, Clock clock = {});

    void AddPage(CSetupPageModel* page) { m_Pages.push_back(page); }
    const std::vector<CSetupPageModel*>& Pages() const { return m_Pages; }

    // Update of the page at position active (0-based in Pages()). Messages
    // go to show (message id, composed text). runPage, when given, stands in
    // for the page's OnUpdate (a window reads its controls first). A page
    // whose UpdateRefusal names a message sends nothing: that message is
    // shown and the result is false. True when the update succeeded.
    bool Update(size_t active, const MessageSink& show, const std::function<int()>& runPage = {});

    // Starts the keep-alive schedule at the clock's now.
    void StartKeepAlive();
    // Sends the keep-alive frame when it is due and no Update runs; true when
    // it was sent. Call it as often as convenient.
    bool PollKeepAlive();
    bool IsUpdating() const { return m_bUpdating; }

    // "[ tab Error. ]\n" and the busy text, as shown when an update fails.
    static std::string UpdateErrorText(int sheetIndex);

private:
    std::chrono::steady_clock::time_point Now() const;

    ISetupOwner& m_Owner;
    int m_nSite;
    int m_nUnit;
    ISetupWaits* m_pWaits;
    Clock m_Clock;
    std::vector<CSetupPageModel*> m_Pages;
    bool m_bUpdating = false;
    bool m_bKeepAliveStarted = false;
    std::chrono::steady_clock::time_point m_NextKeepAlive{};
};
