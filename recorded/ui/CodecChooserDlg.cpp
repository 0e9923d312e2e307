/*
 * Offers the codecs of kEntries in a combo box and passes the choice through m_Codec. The caller
 * sets m_Codec before the dialog runs, OnInitDialog selects the matching row, and accept writes
 * the selected row's codec back. Cancel leaves m_Codec as it was.
 */
#include "recorded/ui/CodecChooserDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "recorded/AviExport.h"

namespace {
// The combo box is filled in this order, so its row number is also the index into this array.
constexpr AviCodec kEntries[] = {AviCodec::Uncompressed, AviCodec::MotionJpeg};
}

CCodecChooserDlg::CCodecChooserDlg(QWidget* parent) : CDialogBase(IDD, parent), m_pCompressor(new QComboBox(this)) {
    m_pCompressor->setObjectName(QStringLiteral("combo1000"));
    for (AviCodec c : kEntries) m_pCompressor->addItem(LoadText(AviCodecTextId(c)));
    auto* label = new QLabel(StaticText(0), this);
    label->setBuddy(m_pCompressor);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ControlText(1), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(ControlText(2), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCodecChooserDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_pCompressor, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    m_pCompressor->setMinimumWidth(DluX(120));
}

// A codec that is not in kEntries leaves the first row selected, which OK would then return.
bool CCodecChooserDlg::OnInitDialog() {
    for (int i = 0; i < m_pCompressor->count(); ++i)
        if (kEntries[i] == m_Codec) m_pCompressor->setCurrentIndex(i);
    return true;
}

void CCodecChooserDlg::accept() {
    const int i = m_pCompressor->currentIndex();
    if (i >= 0 && i < int(std::size(kEntries))) m_Codec = kEntries[i];
    QDialog::accept();
}
