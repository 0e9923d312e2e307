/*
 * Builds a page that lists disks in a five-column table and shows the overwrite option and two
 * percentages in disabled controls. The constructor lays out the controls without data;
 * OnInitDialog then has ShowHddList copy the model into them and connects the overwrite box last.
 * The percentages only travel from the model to the screen.
 */
#include "setup/ui/HDDSetup.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>

#include "setup/ui/SetupControls.h"

using SetupControls::Label;

namespace {
// An id of 0 stands for no size and gives an empty cell; other ids are formatted with their
// argument.
QString SizeText(const SetupText& t) { return t.id ? FormatText(static_cast<uint32_t>(t.id), t.arg) : QString(); }
}  // namespace

CHDDSetup::CHDDSetup(QWidget* parent) : CSetupPage(IDD, parent) {
    auto* group = new QGroupBox(StaticText(0), this);
    group->setGeometry(DluRect(3, 3, 344, 230));
    m_pList = new QTableWidget(0, 5, group);
    m_pList->setObjectName("list1261");
    m_pList->setGeometry(DluRect(10, 14, 324, 150));
    m_pList->setAccessibleName(CaptionText());
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setShowGrid(true);
    m_pList->verticalHeader()->hide();
    m_pOverwrite = new QCheckBox(group);
    m_pOverwrite->setObjectName("check1369");
    m_pOverwrite->setGeometry(DluRect(10, 172, 10, 10));
    m_pOverwrite->setEnabled(false);
    // The check box is only a 10 by 10 square without text, so its caption is a separate label
    // beside it.
    Label(*this, group, StaticText(1), QRect(24, 172, 200, 10), m_pOverwrite);
    m_pDiskFull = SetupControls::Spin(*this, group, "edit1371", QRect(160, 187, 36, 12), 0, 99);
    m_pEventFull = SetupControls::Spin(*this, group, "edit1373", QRect(160, 203, 36, 12), 0, 99);
    for (QSpinBox* s : {m_pDiskFull, m_pEventFull}) {
        // No signal of these two boxes is connected, so the model's thresholds stay as they were
        // loaded.
        s->setEnabled(false);
        s->setReadOnly(true);
    }
    Label(*this, group, StaticText(2), QRect(10, 189, 148, 10), m_pDiskFull);
    Label(*this, group, StaticText(3), QRect(10, 205, 148, 10), m_pEventFull);
    Label(*this, group, QStringLiteral("%"), QRect(200, 189, 10, 10));
    Label(*this, group, QStringLiteral("%"), QRect(200, 205, 10, 10));
    m_pClearLog = new QCheckBox(ControlText(1370), group);
    m_pClearLog->setObjectName("check1370");
    m_pClearLog->hide();
}

void CHDDSetup::OnInitDialog() {
    ShowHddList();
    // Connected after the fill: setChecked emits toggled, and an earlier connection would turn a
    // stored value such as 2 into 1 just by showing the page.
    connect(m_pOverwrite, &QCheckBox::toggled, this, [this](bool on) { m_Model.m_nOverwrite = on ? 1 : 0; });
}

void CHDDSetup::ShowHddList() {
    m_pOverwrite->setChecked(m_Model.m_nOverwrite != 0);
    m_pDiskFull->setValue(m_Model.m_byDiskFullPercent);
    m_pEventFull->setValue(m_Model.m_byEventFullPercent);
    const bool wide = SetupControls::DoubleByteTexts();
    const int ids[5] = {IDS_LIST_NUMBER, IDS_LIST_USE, IDS_LIST_TYPE, IDS_LIST_CAPACITY, IDS_LIST_FREE};
    // Double-byte texts get wider use, capacity and free columns: 555 pixels in total instead of
    // 485.
    const int widths[5] = {35, wide ? 160 : 130, 120, wide ? 120 : 100, wide ? 120 : 100};
    for (int c = 0; c < 5; ++c) {
        auto* h = new QTableWidgetItem(LoadText(static_cast<uint32_t>(ids[c])));
        m_pList->setHorizontalHeaderItem(c, h);
        m_pList->setColumnWidth(c, widths[c]);
    }
    const std::vector<HddRow> rows = m_Model.Rows();
    // The row count is set before the cells because setItem needs an existing row; a shorter list
    // also drops the surplus rows here.
    m_pList->setRowCount(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const HddRow& r = rows[i];
        // A typeId of 0 leaves the type text empty, and a positionId of 0 adds no suffix.
        QString type = r.typeId ? LoadText(static_cast<uint32_t>(r.typeId)) : QString();
        // The table's texts lose their leading space: the suffix is joined with one.
        if (r.positionId) type += QLatin1Char(' ') + LoadText(static_cast<uint32_t>(r.positionId));
        const QString cells[5] = {FromUtf8(r.number), LoadText(static_cast<uint32_t>(r.useId)), type,
                                  SizeText(r.capacity), SizeText(r.free)};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignCenter);
            // The table takes ownership of the item and deletes the one it replaces, so the list
            // can be filled again without freeing anything here.
            m_pList->setItem(static_cast<int>(i), c, item);
        }
    }
}
