/*
 * Runs a page's Update between two control frames and sends a periodic keep-alive, both through
 * the owner's SendCommand. m_bUpdating ties the two together: Update sets it for its whole run and
 * PollKeepAlive sends nothing meanwhile. StartKeepAlive must come first, or polling does nothing.
 */
#include "setup/SetupDialogModel.h"

#include "setup/SetupCommandCode.h"
#include "setup/SetupCommandFrame.h"
#include "setup/SetupReply.h"
#include "platform/StringIds.h"
#include "platform/TextFormat.h"

CSetupDialogModel::CSetupDialogModel(ISetupOwner& owner, int site, int unit, ISetupWaits* waits, Clock clock)
    : m_Owner(owner), m_nSite(site), m_nUnit(unit), m_pWaits(waits), m_Clock(std::move(clock)) {}

std::chrono::steady_clock::time_point CSetupDialogModel::Now() const {
    return m_Clock ? m_Clock() : std::chrono::steady_clock::now();
}

std::string CSetupDialogModel::UpdateErrorText(int sheetIndex) {
    return "[ " + LoadFormatted(IDS_SETUP_FIRST_TAB + static_cast<uint32_t>(sheetIndex)) + " " +
           LoadFormatted(IDS_SETUP_ERROR) + " ]\n" + LoadFormatted(IDS_SETUP_DVR_BUSY);
}

bool CSetupDialogModel::Update(size_t active, const MessageSink& show, const std::function<int()>& runPage) {
    if (active >= m_Pages.size() || m_bUpdating) return false;
    // Every return below has to clear this flag, or later updates and keep-alives would be refused
    // for good.
    m_bUpdating = true;
    CSetupPageModel* page = m_Pages[active];
    const int sheetIndex = page->SheetIndex();
    if (int refusal = page->UpdateRefusal()) {
        show(refusal, LoadFormatted(static_cast<uint32_t>(refusal)));
        m_bUpdating = false;
        return false;
    }

    // A failed start frame only shows the busy message; the page still runs, and its result
    // decides what follows.
    if (m_Owner.SendCommand(m_nSite, m_nUnit, kSetupSetPath, SetupControlFrame(SETUP_UPDATE_START)).empty())
        show(IDS_SETUP_DVR_BUSY, LoadFormatted(IDS_SETUP_DVR_BUSY));

    bool ok = (runPage ? runPage() : page->OnUpdate()) == 1;
    // The backup page sends its own completion frame.
    if (ok && sheetIndex != kBackupSheetIndex) {
        // A page that returned 1 still counts as failed when this frame gets no reply.
        ok = !m_Owner.SendCommand(m_nSite, m_nUnit, kSetupSetPath, SetupControlFrame(SETUP_UPDATE_COMPLETE)).empty();
        if (ok && m_pWaits) {
            CSetupBusyScope busy(m_pWaits);
            // The flag is still set during this pause, so a keep-alive falling due in these three
            // seconds is skipped.
            m_pWaits->Wait(std::chrono::milliseconds(3000));
        }
    }
    if (!ok) show(IDS_SETUP_ERROR, UpdateErrorText(sheetIndex));
    m_bUpdating = false;
    return ok;
}

void CSetupDialogModel::StartKeepAlive() {
    m_bKeepAliveStarted = true;
    m_NextKeepAlive = Now() + kKeepAlivePeriod;
}

bool CSetupDialogModel::PollKeepAlive() {
    if (!m_bKeepAliveStarted) return false;
    auto now = Now();
    if (now < m_NextKeepAlive) return false;
    while (m_NextKeepAlive <= now) m_NextKeepAlive += kKeepAlivePeriod;
    // The due time has already moved on, so a skipped keep-alive is dropped, not sent late.
    // Likewise, a first poll 95 s after the start sends one frame and sets the next for 120 s.
    if (m_bUpdating) return false;
    // The reply only tells whether the unit is still there; nothing acts on it.
    (void)(m_Owner.SendCommand(m_nSite, m_nUnit, kSetupSetPath, SetupControlFrame(SETUP_DUMMY)) == "OK");
    return true;
}
