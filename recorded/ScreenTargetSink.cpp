/*
 * Passes the playback engine's drawing calls on to a screen target that may be null. Without a
 * target the division is 0, the position -1 and the scratch picture null, and drawing does
 * nothing.
 */
#include "recorded/ScreenTargetSink.h"

#include "video/ScreenTarget.h"

int CScreenTargetSink::GetDivision() const { return m_pTarget ? m_pTarget->GetDivision() : 0; }

int CScreenTargetSink::GetScreenPosition(int channel) const {
    return m_pTarget ? m_pTarget->GetScreenPosition(channel) : -1;
}

uint32_t* CScreenTargetSink::GetScratchPicture() { return m_pTarget ? m_pTarget->GetDecodeBuffer() : nullptr; }

void CScreenTargetSink::DrawPlaybackFrame(int channel, const std::string& timeText, uint16_t status, bool dual,
                                          bool secondHalf, const uint32_t* picture, const std::string& title) {
    if (m_pTarget)
        m_pTarget->DrawPlaybackFrame(channel, timeText, status, dual ? 1 : 0, secondHalf ? 1 : 0, picture, title);
}

void CScreenTargetSink::RedrawNow() {
    // Calling an empty std::function throws, so the default callback is skipped.
    if (m_RedrawNow) m_RedrawNow();
}
