/*
 * Connects a mail settings page to its model: server and port, recipients, event boxes and sending
 * times. OnInitDialog first copies the model into the controls and only then connects them, so the
 * fill writes nothing back; afterwards each user change goes straight into the model. Recipients
 * are edited through a separate address dialog, and the list is rebuilt after a successful change.
 * List rows and the model's users share their indexes, which editing, deleting and the use tick
 * depend on.
 */
#include "setup/ui/MailSetup.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>

#include "setup/SetupPageText.h"
#include "setup/ui/MailAddressDlg.h"
#include "setup/ui/SetupControls.h"
#include "uikit/MessageBox.h"

using SetupControls::Label;

namespace {
// Runs parallel to kEventBits, so both must keep the same order: index 2 pairs box 1267 with
// kDiskFull.
constexpr int kEventIds[8] = {1377, 1378, 1267, 1380, 1290, 1382, 1383, 1384};
// The event bit of each box, in box order.
constexpr int kEventBits[8] = {CMailSetupModel::kAlarmOn,     CMailSetupModel::kMotionDetect,
                               CMailSetupModel::kDiskFull,    CMailSetupModel::kAdminPwChanged,
                               CMailSetupModel::kVideoLoss,   CMailSetupModel::kMenuModified,
                               CMailSetupModel::kPowerOnOff,  CMailSetupModel::kNoEvent};
}  // namespace

CMailSetup::CMailSetup(QWidget* parent) : CSetupPage(IDD, parent) {
    m_pEnable = new QCheckBox(ControlText(1373), this);
    m_pEnable->setObjectName("check1373");
    m_pEnable->setGeometry(DluRect(8, 4, 100, 10));
    auto* smtp = new QGroupBox(StaticText(0), this);
    smtp->setGeometry(DluRect(3, 16, 344, 32));
    m_pServer = new QLineEdit(smtp);
    m_pServer->setObjectName("edit1374");
    m_pServer->setGeometry(DluRect(50, 13, 150, 12));
    m_pServer->setMaxLength(32);
    Label(*this, smtp, StaticText(1), QRect(8, 15, 40, 10), m_pServer);
    m_pPort = SetupControls::Spin(*this, smtp, "edit1375", QRect(282, 13, 50, 12), 25, 2000);
    Label(*this, smtp, StaticText(2), QRect(210, 15, 70, 10), m_pPort);

    m_pList = new QTreeWidget(this);
    m_pList->setObjectName("list1261");
    m_pList->setGeometry(DluRect(3, 52, 344, 84));
    m_pList->setRootIsDecorated(false);
    m_pList->setColumnCount(3);
    m_pList->setAccessibleName(CaptionText());
    // Key presses arrive at the tree itself but mouse events at its viewport, so the filter is
    // needed on both.
    m_pList->installEventFilter(this);
    m_pList->viewport()->installEventFilter(this);

    auto* events = new QGroupBox(StaticText(3), this);
    events->setGeometry(DluRect(3, 140, 344, 60));
    for (int i = 0; i < 8; ++i) {
        m_pEvents[i] = new QCheckBox(ControlText(kEventIds[i]), events);
        m_pEvents[i]->setObjectName(QStringLiteral("check%1").arg(kEventIds[i]));
        // Places four boxes per row: i = 5 falls in column 1 of row 1, at x = 8 + 84 = 92 and y =
        // 14 + 14 = 28.
        m_pEvents[i]->setGeometry(DluRect(8 + (i % 4) * 84, 14 + (i / 4) * 14, 82, 10));
    }
    auto* all = new QPushButton(ControlText(1259), events);
    all->setObjectName("button1259");
    all->setGeometry(DluRect(196, 42, 64, 14));
    auto* none = new QPushButton(ControlText(1260), events);
    none->setObjectName("button1260");
    none->setGeometry(DluRect(268, 42, 64, 14));
    connect(all, &QPushButton::clicked, this, [this] {
        // The model changes first, then the boxes are read back from it, so they show what it
        // really holds.
        m_Model.SetAllEvents(true);
        ShowEvents();
    });
    connect(none, &QPushButton::clicked, this, [this] {
        m_Model.SetAllEvents(false);
        ShowEvents();
    });

    auto* cond = new QGroupBox(StaticText(4), this);
    cond->setGeometry(DluRect(3, 204, 344, 82));
    const char* hourNames[3] = {"edit1381", "edit1389", "edit1393"};
    const int minuteIds[3] = {1421, 1422, 1423};
    m_pEveryTime = new QCheckBox(ControlText(1379), cond);
    m_pEveryTime->setObjectName("check1379");
    m_pEveryTime->setGeometry(DluRect(8, 46, 60, 10));
    // The rows are start, end and interval time, in the order that OnInitDialog uses for its
    // arrays. They sit at y = 12, 28 and 44.
    for (int i = 0; i < 3; ++i) {
        const int y = 12 + i * 16;
        m_pHour[i] = SetupControls::Spin(*this, cond, hourNames[i], QRect(70, y, 40, 12), 0, 23);
        m_pMinute[i] = new QComboBox(cond);
        m_pMinute[i]->setObjectName(QStringLiteral("combo%1").arg(minuteIds[i]));
        m_pMinute[i]->setGeometry(DluRect(150, y, 40, 12));
        // The items read 0 to 50 in steps of ten, while the model stores the item's index: 30
        // minutes is kept as 3.
        for (int m = 0; m < 6; ++m) m_pMinute[i]->addItem(QString::number(m * 10));
        // The third row has no label because the check box 1379 already serves as its caption.
        if (i < 2) Label(*this, cond, StaticText(5 + i), QRect(8, y + 2, 60, 10));
        Label(*this, cond, StaticText(7), QRect(114, y + 2, 34, 10), m_pHour[i]);
        Label(*this, cond, StaticText(8), QRect(194, y + 2, 30, 10), m_pMinute[i]);
    }
    m_pEveryEvents = new QCheckBox(ControlText(1385), cond);
    m_pEveryEvents->setObjectName("check1385");
    m_pEveryEvents->setGeometry(DluRect(8, 64, 60, 10));
    m_pEventCount = SetupControls::Spin(*this, cond, "edit1397", QRect(70, 62, 40, 12), 0, 100);
    Label(*this, cond, StaticText(9), QRect(114, 64, 60, 10), m_pEventCount);

    // Kept as a replaceable function; OnDblclkList changes the recipients only if it returns true.
    m_RunAddressDlg = [](CMailAddressDlg& dlg) { return dlg.exec() == QDialog::Accepted; };
}

void CMailSetup::OnInitDialog() {
    m_bFilling = true;
    m_pEnable->setChecked(m_Model.m_nMailEnable != 0);
    m_pServer->setText(FromUtf8(m_Model.m_strSmtpServer));
    m_pPort->setValue(m_Model.m_wSmtpPort);
    ShowEvents();
    const uint8_t hours[3] = {m_Model.m_byStartHour, m_Model.m_byEndHour, m_Model.m_byEveryHour};
    const uint8_t minutes[3] = {m_Model.m_byStartMinItem, m_Model.m_byEndMinItem, m_Model.m_byEveryMinItem};
    for (int i = 0; i < 3; ++i) {
        m_pHour[i]->setValue(hours[i]);
        // A stored index of 6 or more has no item, so the combo box shows no selection. The model
        // keeps that value until the user picks an item.
        m_pMinute[i]->setCurrentIndex(minutes[i] < 6 ? minutes[i] : -1);
    }
    m_pEveryTime->setChecked(m_Model.m_nEveryTime != 0);
    m_pEveryEvents->setChecked(m_Model.m_nEveryEvents != 0);
    m_pEventCount->setValue(m_Model.m_byEveryEvents);
    const bool wide = SetupControls::DoubleByteTexts();
    m_pList->setHeaderLabels({LoadText(IDS_LIST_USE), LoadText(IDS_LIST_NAME), LoadText(IDS_LIST_MAIL_ADDRESS)});
    m_pList->setColumnWidth(0, 50);
    m_pList->setColumnWidth(1, wide ? 150 : 115);
    m_pList->setColumnWidth(2, wide ? 345 : 300);
    m_pList->header()->setDefaultAlignment(Qt::AlignCenter);
    ShowList();
    m_bFilling = false;

    connect(m_pEnable, &QCheckBox::toggled, this, [this](bool on) { m_Model.m_nMailEnable = on ? 1 : 0; });
    // The textEdited signal comes from typing and not from setText, so filling the edit from code
    // would not reach SetServer.
    connect(m_pServer, &QLineEdit::textEdited, this, [this](const QString& t) { m_Model.SetServer(t.toStdString()); });
    connect(m_pPort, &QSpinBox::valueChanged, this, [this](int v) { m_Model.m_wSmtpPort = static_cast<uint16_t>(v); });
    // Uses clicked rather than toggled, so the setChecked calls in ShowEvents do not write back to
    // the model.
    for (int i = 0; i < 8; ++i)
        connect(m_pEvents[i], &QCheckBox::clicked, this, [this, i](bool on) { m_Model.SetEvent(kEventBits[i], on); });
    // These point into m_Model, a member of the page, so they stay valid while the page lives. The
    // handlers copy the single pointers and not the arrays, which end with this method.
    uint8_t* hourMembers[3] = {&m_Model.m_byStartHour, &m_Model.m_byEndHour, &m_Model.m_byEveryHour};
    uint8_t* minuteMembers[3] = {&m_Model.m_byStartMinItem, &m_Model.m_byEndMinItem, &m_Model.m_byEveryMinItem};
    for (int i = 0; i < 3; ++i) {
        uint8_t* hour = hourMembers[i];
        uint8_t* minute = minuteMembers[i];
        connect(m_pHour[i], &QSpinBox::valueChanged, this, [hour](int v) { *hour = static_cast<uint8_t>(v); });
        connect(m_pMinute[i], &QComboBox::currentIndexChanged, this, [minute](int v) {
            // An index of -1 means no selection and would become 255 in the byte, so it is
            // skipped.
            if (v >= 0) *minute = static_cast<uint8_t>(v);
        });
    }
    connect(m_pEveryTime, &QCheckBox::clicked, this, [this](bool on) { m_Model.m_nEveryTime = on ? 1 : 0; });
    connect(m_pEveryEvents, &QCheckBox::clicked, this, [this](bool on) { m_Model.m_nEveryEvents = on ? 1 : 0; });
    connect(m_pEventCount, &QSpinBox::valueChanged, this,
            [this](int v) { m_Model.m_byEveryEvents = static_cast<uint8_t>(v); });
    connect(m_pList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // itemChanged also reports text and alignment changes and the ticks set by ShowList; only
        // a change in column 0 outside a fill is a tick by the user.
        if (m_bFilling || column != 0) return;
        const int row = m_pList->indexOfTopLevelItem(item);
        if (row >= 0) m_Model.SetRecipientUse(static_cast<size_t>(row), item->checkState(0) == Qt::Checked);
    });
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this] { OnDblclkList(); });
}

void CMailSetup::ShowEvents() {
    for (int i = 0; i < 8; ++i) m_pEvents[i]->setChecked(m_Model.Event(kEventBits[i]));
}

void CMailSetup::ShowList() {
    // The old flag is restored rather than cleared, because OnInitDialog calls this in the middle
    // of its own fill.
    const bool filling = m_bFilling;
    m_bFilling = true;
    m_pList->clear();
    for (const MailRecipient& r : m_Model.m_Users) {
        auto* item = new QTreeWidgetItem(m_pList, {QString(), FromUtf8(r.name), FromUtf8(r.address)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, r.use ? Qt::Checked : Qt::Unchecked);
        item->setTextAlignment(1, Qt::AlignCenter);
        item->setTextAlignment(2, Qt::AlignCenter);
    }
    m_bFilling = filling;
}

// Serves both editing and adding: a current row that is also selected is edited, while row -1
// opens an empty dialog and adds a recipient.
void CMailSetup::OnDblclkList() {
    QTreeWidgetItem* current = m_pList->currentItem();
    const int row = current && current->isSelected() ? m_pList->indexOfTopLevelItem(current) : -1;
    CMailAddressDlg dlg(this);
    if (row >= 0) {
        const MailRecipient& r = m_Model.m_Users[static_cast<size_t>(row)];
        dlg.m_nUse = r.use;
        dlg.m_strName = r.name;
        dlg.m_strAddress = r.address;
    }
    if (!m_RunAddressDlg(dlg)) return;
    const CMailSetupModel::Edit e = row >= 0
                                        ? m_Model.ChangeRecipient(static_cast<size_t>(row), dlg.m_strName, dlg.m_strAddress)
                                        : m_Model.AddRecipient(dlg.m_strName, dlg.m_strAddress);
    // MessageOf gives 0 when there is nothing to report. Otherwise its message is shown and the
    // list is left as it was; the user's entry is not offered again.
    if (const int msg = CMailSetupModel::MessageOf(e)) {
        ShowMessageBox(this, LoadText(static_cast<uint32_t>(msg)));
        return;
    }
    ShowList();
}

void CMailSetup::OnUserListKeyDown() {
    QTreeWidgetItem* current = m_pList->currentItem();
    const int row = current && current->isSelected() ? m_pList->indexOfTopLevelItem(current) : -1;
    // Without a selected row the Delete key does nothing, not even ask.
    if (row < 0) return;
    if (ShowMessageBox(this, LoadText(IDS_MAIL_DELETE_ASK), MessageIcon::Question, MessageButtons::OkCancel) != IDOK)
        return;
    m_Model.DeleteRecipient(static_cast<size_t>(row));
    ShowList();
}

bool CMailSetup::eventFilter(QObject* o, QEvent* e) {
    if (o == m_pList && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        OnUserListKeyDown();
        // Returning true ends the handling here, so the tree does not see the key as well.
        return true;
    }
    // A double click below the rows adds a recipient.
    if (o == m_pList->viewport() && e->type() == QEvent::MouseButtonDblClick &&
        !m_pList->itemAt(static_cast<QMouseEvent*>(e)->position().toPoint())) {
        // Both the selection and the current item are cleared so that OnDblclkList finds row -1;
        // otherwise it would edit the row selected before.
        m_pList->clearSelection();
        m_pList->setCurrentItem(nullptr);
        OnDblclkList();
        return true;
    }
    return CSetupPage::eventFilter(o, e);
}
