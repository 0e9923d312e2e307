/*
 * Runs a page's set-up once, at its first show or an earlier explicit call, then names the
 * resulting controls.
 */
#include "uikit/PageBase.h"

#include "uikit/AccessibleNames.h"

CPageBase::CPageBase(uint32_t templateId, QWidget* parent) : QWidget(parent), m_nTemplateId(templateId) {}

void CPageBase::EnsureInitialised() {
    if (m_bInitialised) return;
    m_bInitialised = true;
    OnInitDialog();
    NameAccessibles(this);
}

void CPageBase::showEvent(QShowEvent* event) {
    EnsureInitialised();
    QWidget::showEvent(event);
}
