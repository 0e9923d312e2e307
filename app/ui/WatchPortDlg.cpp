/*
 * Builds the port entry dialog and carries the port between m_nPort and the edit. OnInitDialog
 * shows m_nPort, each text change goes through the shared filter, and accept writes the number
 * back before the dialog closes. A caller's own port must therefore be in m_nPort before
 * OnInitDialog runs.
 */
#include "app/ui/WatchPortDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/WatchPortFilter.h"

CWatchPortDlg::CWatchPortDlg(QWidget* parent) : CDialogBase(IDD, parent), m_pEdit(new QLineEdit(this)) {
    m_pEdit->setObjectName(QStringLiteral("edit1457"));
    m_pEdit->setMaxLength(10);
    auto* prompt = new QLabel(StaticText(0), this);
    auto* label = new QLabel(StaticText(1), this);
    label->setBuddy(m_pEdit);
    auto* range = new QLabel(StaticText(2), this);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ControlText(1), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(ControlText(2), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CWatchPortDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(prompt, 0, 0, 1, 3);
    grid->addWidget(label, 1, 0);
    grid->addWidget(m_pEdit, 1, 1);
    grid->addWidget(range, 1, 2);
    grid->addWidget(buttons, 2, 0, 1, 3);
    // Connected in the constructor, ahead of OnInitDialog, so the initial port passes through the
    // filter as well.
    connect(m_pEdit, &QLineEdit::textChanged, this, [this] { OnChangePort(); });
}

bool CWatchPortDlg::OnInitDialog() {
    m_pEdit->setText(QString::number(static_cast<unsigned>(m_nPort)));
    return true;
}

void CWatchPortDlg::OnChangePort() {
    if (m_bFiltering) return;
    const auto r = CWatchPortFilter::Shared().Filter(m_pEdit->text().toStdString());
    if (!r.bReplaced) return;
    // setText emits textChanged at once and so re-enters OnChangePort; the flag makes that inner
    // call return.
    m_bFiltering = true;
    m_pEdit->setText(QString::number(r.nValue));
    m_pEdit->end(false);
    m_bFiltering = false;
}

void CWatchPortDlg::accept() {
    m_nPort = static_cast<int>(CWatchPortFilter::ReadUnsigned(m_pEdit->text().toStdString()));
    // The filter keeps the edit in range; a value it could not correct is not taken.
    if (m_nPort < 1 || m_nPort > 65535) return;
    QDialog::accept();
}
