/*
 * Lets the operator choose up to 16 disks and keeps the choice as a bit mask. The constructor
 * builds all 16 boxes disabled, then OnInitDialog enables and checks those that have a disk and
 * sets the starting mask. Clicks flip single bits, and OnAnalyze compares the mask with the HDD
 * index before it closes the dialog with OK.
 */
#include "recorded/ui/AnalyzeDrivesDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "recorded/DvrDisks.h"
#include "recorded/HddChart.h"
#include "uikit/MessageBox.h"

CAnalyzeDrivesDlg::CAnalyzeDrivesDlg(CDvrDisks& disks, QWidget* parent) : CDialogBase(IDD, parent), m_Disks(disks) {
    auto* group = new QGroupBox(StaticText(0), this);
    auto* boxes = new QVBoxLayout(group);
    boxes->setSpacing(2);
    for (int i = 0; i < 16; ++i) {
        auto* box = new QCheckBox(ControlText(IDC_FIRST_DRIVE), group);
        box->setObjectName(QStringLiteral("check%1").arg(IDC_FIRST_DRIVE + i));
        box->setEnabled(false);
        // The clicked signal comes from the operator, not from setChecked, so checking the boxes
        // in OnInitDialog leaves the mask alone.
        connect(box, &QCheckBox::clicked, this, [this, i] { OnDrive(i); });
        boxes->addWidget(box);
        m_Boxes[static_cast<size_t>(i)] = box;
    }
    auto* analyze = new QPushButton(ControlText(IDC_ANALYZE), this);
    analyze->setObjectName(QStringLiteral("button1171"));
    analyze->setDefault(true);
    auto* cancel = new QPushButton(ControlText(2), this);
    cancel->setObjectName(QStringLiteral("button2"));
    connect(analyze, &QPushButton::clicked, this, [this] { OnAnalyze(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(analyze);
    buttons->addWidget(cancel);
    auto* top = new QVBoxLayout(this);
    top->addWidget(group);
    top->addLayout(buttons);
    setMinimumWidth(DluX(338));
}

bool CAnalyzeDrivesDlg::OnInitDialog() {
    // Disks past the sixteenth get neither a box nor a bit.
    const int count = std::min(m_Disks.GetDiskCount(), 16);
    m_wSelection = InitialDriveMask(count);
    for (int i = 0; i < count; ++i) {
        QCheckBox* box = m_Boxes[static_cast<size_t>(i)];
        box->setEnabled(true);
        box->setChecked(true);
        SetDriveText(i);
    }
    return true;
}

void CAnalyzeDrivesDlg::SetDriveText(int i) {
    const auto disk = m_Disks.GetDisk(i);
    if (!disk) return;
    m_Boxes[static_cast<size_t>(i)]->setText(
        FromUtf8(DiskCaption(disk->DisplayName(), ComputeDiskUsage(*disk), disk->CapacitySectors(), false)));
}

// Flips the bit without reading the box, so it must run once per click: mask 0x0007 and i = 1 give
// 0x0005.
void CAnalyzeDrivesDlg::OnDrive(int i) {
    m_wSelection = static_cast<uint16_t>(m_wSelection ^ (1u << i));
}

bool CAnalyzeDrivesDlg::Ask(const QString& text) {
    if (m_fnAsk) return m_fnAsk(text);
    return ShowMessageBox(this, text, MessageIcon::Question, MessageButtons::YesNo) == IDYES;
}

void CAnalyzeDrivesDlg::OnAnalyze() {
    if (m_wSelection == 0) {
        ShowMessageBox(this, LoadText(IDS_SELECT_DRIVES_TO_ANALYZE), MessageIcon::Exclamation);
        return;
    }
    CHddIndex& index = m_Disks.Index();
    if (index.DiskCount() > 0) {
        std::vector<uint64_t> keys;
        // Keys are collected for unselected disks too, so that keys[i] always belongs to bit i of
        // the mask.
        for (int i = 0; i < m_Disks.GetDiskCount(); ++i) keys.push_back(m_Disks.GetDisk(i)->DiskKey());
        const std::string list = AnalysedDiskList(m_wSelection, keys, index);
        if (!list.empty()) {
            // A No leaves the dialog open with the index and the selection unchanged.
            if (!Ask(FormatText(IDS_DRIVES_ANALYZED_ALREADY, list))) return;
            // Selected disks that the index does not hold are passed over; they need no removal.
            for (size_t i = 0; i < keys.size() && i < 16; ++i)
                if ((m_wSelection & (1u << i)) && index.HasDisk(keys[i])) index.RemoveDiskByKey(keys[i]);
        }
    }
    accept();
}
