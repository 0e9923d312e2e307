/*
 * Defers a dialog's set-up to its first show or an earlier EnsureInitialised call, because a
 * virtual call in the constructor would not reach the derived OnInitDialog.
 */
#include "uikit/DialogBase.h"

#include <QGuiApplication>
#include <QScreen>

#include "uikit/AccessibleNames.h"

CDialogBase::CDialogBase(uint32_t templateId, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_nTemplateId(templateId) {
    setWindowTitle(CaptionText());
}

bool CDialogBase::EnsureInitialised() {
    if (m_bInitialised) return true;
    // Set before the call, so that a nested call from OnInitDialog does not start the set-up
    // again.
    m_bInitialised = true;
    OnInitDialog();
    // Runs after OnInitDialog, so that the controls created there are named.
    NameAccessibles(this);
    return true;
}

void CDialogBase::CentreOnParent() {
    QRect area;
    if (QWidget* p = parentWidget()) {
        area = p->window()->frameGeometry();
    } else if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        area = s->availableGeometry();
    }
    if (area.isValid()) move(area.center() - rect().center());
}

void CDialogBase::showEvent(QShowEvent* event) {
    EnsureInitialised();
    if (!m_bShown) {
        m_bShown = true;
        CentreOnParent();
    }
    QDialog::showEvent(event);
}
