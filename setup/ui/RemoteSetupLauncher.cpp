#include "setup/ui/RemoteSetupLauncher.h"

#include "setup/ui/DVRMenu1.h"

CRemoteSetupLauncher::CRemoteSetupLauncher(CAddressBook& book, DvrModelState& model, QWidget* parent)
    : m_Units(book.m_ConnSiteArray),
      m_Transaction(m_Units, m_Transport, &m_Waits),
      m_Host(book, model, parent),
      m_Factory(MakeDVRMenu1Factory(parent)) {}

CRemoteSetupSession::Outcome CRemoteSetupLauncher::Run(int site, int unit) {
    CRemoteSetupSession session(m_Host, m_Units, m_Transaction, *m_pStills, m_Factory);
    return session.Run(site, unit);
}
