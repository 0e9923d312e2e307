/*
 * Gives setup pages their shared plumbing: SetConnection stores the owner and unit, and the send
 * helpers pass each request to that owner. Without an owner they return empty text, which
 * SendSetsInOrder treats as failure.
 */
#include "setup/SetupPageModel.h"

#include "setup/SetupReply.h"

void CSetupPageModel::SetConnection(ISetupOwner* owner, int site, int unit, int clientPermission, int modelCode,
                                    std::string unitName) {
    m_pOwner = owner;
    m_nSite = site;
    m_nUnit = unit;
    m_nClientPermission = clientPermission;
    m_nModelCode = modelCode;
    m_strUnitName = std::move(unitName);
}

std::string CSetupPageModel::SendGet(std::string_view data) {
    return m_pOwner ? m_pOwner->SendCommand(m_nSite, m_nUnit, kSetupGetPath, data) : std::string();
}

std::string CSetupPageModel::SendSet(std::string_view frame) {
    return m_pOwner ? m_pOwner->SendCommand(m_nSite, m_nUnit, kSetupSetPath, frame) : std::string();
}

void CSetupPageModel::Wait(int ms) {
    if (m_pWaits) m_pWaits->Wait(std::chrono::milliseconds(ms));
}

int CSetupPageModel::SendSetsInOrder(const std::vector<std::string>& frames) {
    // Frames accepted before a failure are not undone. An empty list returns 1.
    for (const std::string& frame : frames)
        if (SendSet(frame) != "OK") return 0;
    return 1;
}
