/*
 * Lets the user pick one of three date formats. OnInitDialog checks the radio button that matches
 * m_nDateType, and a click writes the new choice back to it at once, before OK is pressed.
 */
#include "app/ui/DateDisplayDlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/DateDisplayType.h"

CDateDisplayDlg::CDateDisplayDlg(QWidget* parent) : CDialogBase(IDD, parent) {
    auto* group = new QGroupBox(StaticText(0), this);
    auto* radios = new QVBoxLayout(group);
    for (int i = 0; i < 3; ++i) {
        // Relies on the three control ids being consecutive from kDateRadioYmd; Radio and
        // OnInitDialog count the same way.
        const int id = kDateRadioYmd + i;
        m_pRadio[i] = new QRadioButton(ControlText(id), group);
        m_pRadio[i]->setObjectName(QStringLiteral("radio%1").arg(id));
        // Qt's own exclusivity would not let the checked button be cleared, and OnInitDialog must
        // be able to leave none checked.
        m_pRadio[i]->setAutoExclusive(false);
        connect(m_pRadio[i], &QRadioButton::clicked, this, [this, i, id] {
            // Does the exclusion by hand. It also checks the clicked button again, since a second
            // click would otherwise switch it off.
            for (int k = 0; k < 3; ++k) m_pRadio[k]->setChecked(k == i);
            m_nDateType = DateTypeForRadio(id);
        });
        radios->addWidget(m_pRadio[i]);
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ControlText(1), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(ControlText(2), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    setMinimumWidth(DluX(160));
}

QRadioButton* CDateDisplayDlg::Radio(int id) const {
    const int i = id - kDateRadioYmd;
    return i >= 0 && i < 3 ? m_pRadio[i] : nullptr;
}

bool CDateDisplayDlg::OnInitDialog() {
    // Another value checks none: OK then keeps it.
    const int checkedId = DateRadioForType(m_nDateType);
    // setChecked does not emit clicked, so this leaves m_nDateType untouched.
    for (int i = 0; i < 3; ++i) m_pRadio[i]->setChecked(kDateRadioYmd + i == checkedId);
    return true;
}
