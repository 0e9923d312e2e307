/*
 * Builds the date and time page, fills it from the model and stores edits back as they are made.
 * The pickers' change signals also fire when code sets them, so m_bShowing marks such fills, and
 * OnClockEdited and StorePeriod ignore them. OnInitDialog fills the controls, connects them and
 * then starts a one-second timer on ShowClock, which reads the time from the model again. OnUpdate
 * settles the sync interval, hands over to the model and shows the clock once more.
 */
#include "setup/ui/PageDateTimeSetup.h"

#include <QGroupBox>

#include "setup/ui/SetupControls.h"

using SetupControls::Label;

namespace {
// The position in this table is the zone number kept in the model: 13 is "GMT" and 25 is
// "GMT+09:00". Reordering entries would change the meaning of stored numbers, and a change in
// their count must be matched by the limit of 31 in OnInitDialog.
const char* const kZones[31] = {"GMT-12:00", "GMT-11:10", "GMT-10:00", "GMT-09:00", "GMT-08:00", "GMT-07:00",
                                "GMT-06:00", "GMT-05:00", "GMT-04:00", "GMT-03:30", "GMT-03:00", "GMT-02:00",
                                "GMT-01:00", "GMT",       "GMT+01:00", "GMT+02:00", "GMT+03:00", "GMT+04:00",
                                "GMT+05:00", "GMT+05:30", "GMT+05:45", "GMT+06:00", "GMT+06:30", "GMT+07:00",
                                "GMT+08:00", "GMT+09:00", "GMT+09:30", "GMT+10:00", "GMT+11:00", "GMT+12:00",
                                "GMT+13:00"};

QDate DateOf(const SetupDateTime& t) { return QDate(t.year, t.month, t.day); }
// With seconds false, 10:20:45 becomes 10:20:00, which suits the daylight-saving pickers, as they
// show hours and minutes only.
QTime TimeOf(const SetupDateTime& t, bool seconds) { return QTime(t.hour, t.minute, seconds ? t.second : 0); }
// The way back from the pickers; without seconds the field is stored as 0.
SetupDateTime FromPickers(const QDate& d, const QTime& t, bool seconds) {
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), seconds ? t.second() : 0};
}
// A date the pickers cannot show (a unit's zero bytes) shows as their minimum.
void SetDate(QDateEdit* e, const SetupDateTime& t) {
    const QDate d = DateOf(t);
    e->setDate(d.isValid() ? d : e->minimumDate());
}
}  // namespace

CPageDateTimeSetup::CPageDateTimeSetup(QWidget* parent, CDateTimeSetupModel::Clock clock)
    : CSetupPage(IDD, parent), m_Model(std::move(clock)) {
    auto* sys = new QGroupBox(StaticText(0), this);
    sys->setGeometry(DluRect(3, 3, 170, 48));
    m_pDate = new QDateEdit(sys);
    m_pDate->setObjectName("date1023");
    m_pDate->setDisplayFormat(QStringLiteral("yyyy. MM. dd"));
    m_pDate->setGeometry(DluRect(50, 13, 110, 12));
    Label(*this, sys, StaticText(1), QRect(8, 15, 40, 10), m_pDate);
    m_pTime = new QTimeEdit(sys);
    m_pTime->setObjectName("time1435");
    m_pTime->setDisplayFormat(QStringLiteral("HH'h' mm'm' ss's'"));
    m_pTime->setGeometry(DluRect(50, 30, 110, 12));
    Label(*this, sys, StaticText(2), QRect(8, 32, 40, 10), m_pTime);

    auto* order = new QGroupBox(StaticText(3), this);
    order->setGeometry(DluRect(177, 3, 170, 48));
    for (int i = 0; i < 3; ++i) {
        m_pOrder[i] = new QRadioButton(ControlText(1040 + i), order);
        m_pOrder[i]->setObjectName(QStringLiteral("radio%1").arg(1040 + i));
        m_pOrder[i]->setGeometry(DluRect(10 + i * 54, 22, 52, 10));
    }

    auto* server = new QGroupBox(StaticText(4), this);
    server->setGeometry(DluRect(3, 55, 344, 150));
    m_pUseServer = new QCheckBox(ControlText(1425), server);
    m_pUseServer->setObjectName("check1425");
    m_pUseServer->setGeometry(DluRect(8, 14, 110, 10));
    m_pUseAdjust = new QCheckBox(ControlText(1426), server);
    m_pUseAdjust->setObjectName("check1426");
    m_pUseAdjust->setGeometry(DluRect(120, 14, 110, 10));
    m_pMaster = new QCheckBox(ControlText(1427), server);
    m_pMaster->setObjectName("check1427");
    m_pMaster->setGeometry(DluRect(8, 30, 80, 10));
    m_pMasterSlave = new QComboBox(server);
    m_pMasterSlave->setObjectName("combo1428");
    m_pMasterSlave->setGeometry(DluRect(120, 28, 80, 12));
    m_pMasterSlave->addItems({StaticText(5), StaticText(6)});
    m_pMasterSlave->setAccessibleName(ControlText(1427));
    // The group box also gives the two server buttons a parent of their own, so they exclude each
    // other and nothing else.
    auto* kind = new QGroupBox(StaticText(7), server);
    kind->setGeometry(DluRect(8, 46, 328, 98));
    for (int i = 0; i < 2; ++i) {
        m_pServerKind[i] = new QRadioButton(ControlText(1429 + i), kind);
        m_pServerKind[i]->setObjectName(QStringLiteral("radio%1").arg(1429 + i));
        m_pServerKind[i]->setGeometry(DluRect(8, 14 + i * 16, 120, 10));
    }
    m_pServer = new QLineEdit(kind);
    m_pServer->setObjectName("edit1431");
    m_pServer->setGeometry(DluRect(130, 28, 188, 12));
    m_pServer->setMaxLength(30);
    m_pServer->setAccessibleName(ControlText(1430));
    m_pZone = new QComboBox(kind);
    m_pZone->setObjectName("combo1432");
    m_pZone->setGeometry(DluRect(130, 48, 100, 12));
    for (const char* z : kZones) m_pZone->addItem(QString::fromLatin1(z));
    Label(*this, kind, StaticText(8), QRect(8, 50, 120, 10), m_pZone);
    // The spin box lets 0 to 9999 through; ClampInterval settles the final value in OnUpdate.
    m_pInterval = SetupControls::Spin(*this, kind, "edit1433", QRect(130, 68, 50, 12), 0, 9999);
    Label(*this, kind, StaticText(9), QRect(8, 70, 120, 10), m_pInterval);
    Label(*this, kind, StaticText(10), QRect(184, 70, 120, 10));

    auto* dst = new QGroupBox(StaticText(11), this);
    dst->setGeometry(DluRect(3, 209, 344, 64));
    m_pUseDst = new QCheckBox(ControlText(1434), dst);
    m_pUseDst->setObjectName("check1434");
    m_pUseDst->setGeometry(DluRect(8, 14, 150, 10));
    for (int i = 0; i < 2; ++i) {
        const int y = 28 + i * 16;
        m_pDstDate[i] = new QDateEdit(dst);
        m_pDstDate[i]->setObjectName(QStringLiteral("date%1").arg(1024 + i));
        m_pDstDate[i]->setDisplayFormat(QStringLiteral("yyyy. MM. dd"));
        m_pDstDate[i]->setGeometry(DluRect(50, y, 100, 12));
        m_pDstTime[i] = new QTimeEdit(dst);
        m_pDstTime[i]->setObjectName(QStringLiteral("time%1").arg(1171 + i));
        m_pDstTime[i]->setDisplayFormat(QStringLiteral("HH'h' mm'm'"));
        m_pDstTime[i]->setGeometry(DluRect(156, y, 80, 12));
        Label(*this, dst, StaticText(12 + i), QRect(8, y + 2, 40, 10), m_pDstDate[i]);
        m_pDstTime[i]->setAccessibleName(StaticText(12 + i));
    }
}

void CPageDateTimeSetup::OnInitDialog() {
    // Held over the whole fill, so that a picker set by code is not taken for an edit.
    m_bShowing = true;
    ShowClock();
    SetDate(m_pDstDate[0], m_Model.m_stDstStart);
    m_pDstTime[0]->setTime(TimeOf(m_Model.m_stDstStart, false));
    SetDate(m_pDstDate[1], m_Model.m_stDstEnd);
    m_pDstTime[1]->setTime(TimeOf(m_Model.m_stDstEnd, false));
    // An order outside 0 to 2 checks the first button, so a stored 3 shows as 0. Only the display
    // falls back; the model keeps its value until a button is clicked.
    m_pOrder[m_Model.m_nDateOrder >= 0 && m_Model.m_nDateOrder < 3 ? m_Model.m_nDateOrder : 0]->setChecked(true);
    m_pUseServer->setChecked(m_Model.m_nUseTimeServer != 0);
    m_pUseAdjust->setChecked(m_Model.m_nUseClockAdjust != 0);
    m_pMaster->setChecked(m_Model.m_nMaster != 0);
    // The same fallback to the first entry, here for values other than 0 and 1.
    m_pMasterSlave->setCurrentIndex(m_Model.m_nMasterSlave >= 0 && m_Model.m_nMasterSlave < 2 ? m_Model.m_nMasterSlave : 0);
    // Any value but zero selects the second button, while a click stores exactly 0 or 1.
    m_pServerKind[m_Model.m_nPrivateServer ? 1 : 0]->setChecked(true);
    m_pServer->setText(FromUtf8(m_Model.m_strTimeServer));
    // The limit is the number of entries in kZones; a number outside it shows the first zone.
    m_pZone->setCurrentIndex(m_Model.m_nTimeZone >= 0 && m_Model.m_nTimeZone < 31 ? m_Model.m_nTimeZone : 0);
    m_pInterval->setValue(static_cast<int>(m_Model.m_nSyncInterval));
    m_pUseDst->setChecked(m_Model.m_nUseDst != 0);
    m_bShowing = false;

    connect(m_pDate, &QDateEdit::dateChanged, this, [this] { OnClockEdited(); });
    connect(m_pTime, &QTimeEdit::timeChanged, this, [this] { OnClockEdited(); });
    for (int i = 0; i < 3; ++i)
        connect(m_pOrder[i], &QRadioButton::clicked, this, [this, i] { m_Model.SetDateOrder(i); });
    // Setting one of the two options may change the other in the model, so each handler reads the
    // other's flag back into its box. setChecked does not raise clicked, so the two handlers
    // cannot set each other off.
    connect(m_pUseServer, &QCheckBox::clicked, this, [this](bool on) {
        m_Model.SetUseTimeServer(on);
        m_pUseAdjust->setChecked(m_Model.m_nUseClockAdjust != 0);
    });
    connect(m_pUseAdjust, &QCheckBox::clicked, this, [this](bool on) {
        m_Model.SetUseClockAdjust(on);
        m_pUseServer->setChecked(m_Model.m_nUseTimeServer != 0);
    });
    connect(m_pMaster, &QCheckBox::clicked, this, [this](bool on) { m_Model.m_nMaster = on ? 1 : 0; });
    connect(m_pMasterSlave, &QComboBox::currentIndexChanged, this, [this](int i) {
        // A combo box reports -1 when nothing is selected, which must not reach the model.
        if (i >= 0) m_Model.m_nMasterSlave = i;
    });
    for (int i = 0; i < 2; ++i) {
        connect(m_pServerKind[i], &QRadioButton::clicked, this, [this, i] { m_Model.m_nPrivateServer = i; });
        connect(m_pDstDate[i], &QDateEdit::dateChanged, this, [this] { StorePeriod(); });
        connect(m_pDstTime[i], &QTimeEdit::timeChanged, this, [this] { StorePeriod(); });
    }
    // textEdited is raised by typing and not by setText, so showing the stored name does not write
    // it back.
    connect(m_pServer, &QLineEdit::textEdited, this, [this](const QString& t) { m_Model.SetTimeServer(t.toStdString()); });
    connect(m_pZone, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) m_Model.m_nTimeZone = i;
    });
    // This also runs when OnUpdate shows a clamped interval, and then stores the value the spin
    // box took.
    connect(m_pInterval, &QSpinBox::valueChanged, this,
            [this](int v) { m_Model.m_nSyncInterval = static_cast<unsigned>(v); });
    connect(m_pUseDst, &QCheckBox::clicked, this, [this](bool on) { m_Model.m_nUseDst = on ? 1 : 0; });
    // The clock shown runs on like the unit's.
    connect(&m_ClockTimer, &QTimer::timeout, this, &CPageDateTimeSetup::ShowClock);
    m_ClockTimer.start(1000);
}

// The focus test counts only once the page is initialised, so the first fill gets the clock even
// if a picker already has the focus.
void CPageDateTimeSetup::ShowClock() {
    // Not while the operator is in a picker: the text would change under the cursor.
    if (IsInitialised() && (m_pDate->hasFocus() || m_pTime->hasFocus())) return;
    // The former state is put back rather than false, because OnInitDialog calls this in the
    // middle of its own fill and needs the flag to stay set.
    const bool showing = m_bShowing;
    m_bShowing = true;
    const SetupDateTime now = m_Model.ShownDateTime();
    SetDate(m_pDate, now);
    m_pTime->setTime(TimeOf(now, true));
    m_bShowing = showing;
}

// An edit of either picker sends the whole date and time, seconds included, to the model. The test
// keeps the timer's refresh from setting the clock every second.
void CPageDateTimeSetup::OnClockEdited() {
    if (m_bShowing) return;
    m_Model.SetDateTime(FromPickers(m_pDate->date(), m_pTime->time(), true));
}

// All four pickers are read on each change, so start and end are stored together.
void CPageDateTimeSetup::StorePeriod() {
    if (m_bShowing) return;
    m_Model.m_stDstStart = FromPickers(m_pDstDate[0]->date(), m_pDstTime[0]->time(), false);
    m_Model.m_stDstEnd = FromPickers(m_pDstDate[1]->date(), m_pDstTime[1]->time(), false);
}

// The page is initialised first, so that the controls are filled before the interval is written
// into one of them. The clamp has to come before the model's OnUpdate, which then works with the
// value the operator sees.
int CPageDateTimeSetup::OnUpdate() {
    EnsureInitialised();
    // A clamped interval is written back into its edit.
    if (m_Model.ClampInterval()) {
        const bool showing = m_bShowing;
        m_bShowing = true;
        m_pInterval->setValue(static_cast<int>(m_Model.m_nSyncInterval));
        m_bShowing = showing;
    }
    // The model's result is returned unchanged; the clock is shown again whatever it was.
    const int ok = m_Model.OnUpdate();
    ShowClock();
    return ok;
}
