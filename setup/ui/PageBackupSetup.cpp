/*
 * Lays out the backup page and keeps its model in step with the controls. The constructor only
 * builds widgets and lends the model the progress window, which the page owns. OnInitDialog clears
 * the earlier choices, shows the model's range and connects the handlers, after which edits go
 * straight into the model. The pickers share StoreRange, which m_bShowing silences during a fill.
 */
#include "setup/ui/PageBackupSetup.h"

#include <QGroupBox>

#include "setup/ui/BackupProgressDlg.h"
#include "setup/ui/SetupControls.h"

using SetupControls::Label;

namespace {
// The pickers show no seconds, so both ends of the range are stored on the full minute.
SetupDateTime FromPickers(const QDate& d, const QTime& t) { return {d.year(), d.month(), d.day(), t.hour(), t.minute(), 0}; }
}  // namespace

CPageBackupSetup::CPageBackupSetup(QWidget* parent) : CSetupPage(IDD, parent) {
    auto* time = new QGroupBox(StaticText(0), this);
    time->setGeometry(DluRect(3, 3, 344, 48));
    for (int i = 0; i < 2; ++i) {
        const int y = 13 + i * 17;
        m_pDate[i] = new QDateEdit(time);
        m_pDate[i]->setObjectName(QStringLiteral("date%1").arg(1026 + i));
        m_pDate[i]->setDisplayFormat(QStringLiteral("yyyy. MM. dd"));
        m_pDate[i]->setGeometry(DluRect(60, y, 100, 12));
        m_pTime[i] = new QTimeEdit(time);
        m_pTime[i]->setObjectName(QStringLiteral("time%1").arg(1173 + i));
        m_pTime[i]->setDisplayFormat(QStringLiteral("HH'h' mm'm'"));
        m_pTime[i]->setGeometry(DluRect(166, y, 80, 12));
        m_pTime[i]->setAccessibleName(StaticText(1 + i));
        Label(*this, time, StaticText(1 + i), QRect(10, y + 2, 48, 10), m_pDate[i]);
    }
    auto* channels = new QGroupBox(StaticText(3), this);
    channels->setGeometry(DluRect(3, 55, 344, 76));
    m_pAll = new QCheckBox(ControlText(1232), channels);
    m_pAll->setObjectName("check1232");
    m_pAll->setGeometry(DluRect(10, 13, 60, 10));
    m_Channels = SetupControls::Boxes(*this, channels, 1436, 16, 10, 28, 40, 8);
    m_pEventOnly = new QCheckBox(ControlText(1453), channels);
    m_pEventOnly->setObjectName("check1453");
    m_pEventOnly->setGeometry(DluRect(10, 58, 150, 10));
    m_pUseMark = new QCheckBox(ControlText(1454), channels);
    m_pUseMark->setObjectName("check1454");
    m_pUseMark->setGeometry(DluRect(170, 58, 150, 10));
    auto* op = new QGroupBox(StaticText(4), this);
    op->setGeometry(DluRect(3, 135, 344, 62));
    m_pAutoPlayer = new QCheckBox(ControlText(1455), op);
    m_pAutoPlayer->setObjectName("check1455");
    m_pAutoPlayer->setGeometry(DluRect(10, 13, 150, 10));
    for (int i = 0; i < 5; ++i) {
        m_pMedium[i] = new QRadioButton(ControlText(1040 + i), op);
        m_pMedium[i]->setObjectName(QStringLiteral("radio%1").arg(1040 + i));
        // Three buttons to a row: i = 4 lands in column 1 of row 1, at x 120 and y 42.
        m_pMedium[i]->setGeometry(DluRect(10 + (i % 3) * 110, 28 + (i / 3) * 14, 108, 10));
    }
    m_pProgress = std::make_unique<CBackupProgressDlg>(this);
    m_Model.SetProgress(m_pProgress.get());
}

// Members are destroyed in reverse order, so the progress window goes before the model. Clearing
// the pointer first keeps the model from holding a destroyed window.
CPageBackupSetup::~CPageBackupSetup() { m_Model.SetProgress(nullptr); }

void CPageBackupSetup::OnInitDialog() {
    m_bShowing = true;
    // The boxes and the medium below are set to fixed states without reading the model, so those
    // states must match what ClearChoices leaves.
    m_Model.ClearChoices();
    for (int i = 0; i < 2; ++i) {
        const SetupDateTime& t = i ? m_Model.m_stBackupEnd : m_Model.m_stBackupStart;
        const QDate d(t.year, t.month, t.day);
        // A date such as 0-0-0 is invalid and shows as the picker's minimum; the model keeps its
        // own value until a picker is edited.
        m_pDate[i]->setDate(d.isValid() ? d : m_pDate[i]->minimumDate());
        m_pTime[i]->setTime(QTime(t.hour, t.minute));
    }
    m_pAll->setChecked(false);
    for (int ch = 0; ch < 16; ++ch) {
        QCheckBox* box = m_Channels[static_cast<size_t>(ch)];
        box->setChecked(false);
        box->setEnabled(m_Model.ChannelEnabled(ch));
        // clicked comes from the operator and not from setChecked, so this handler needs no
        // m_bShowing test.
        connect(box, &QCheckBox::clicked, this, [this, ch](bool on) { m_Model.SetChannel(ch, on); });
    }
    m_pEventOnly->setChecked(false);
    m_pUseMark->setChecked(false);
    m_pAutoPlayer->setChecked(false);
    m_pMedium[0]->setChecked(true);
    m_bShowing = false;

    // The change signals of the pickers also fire on setDate and setTime, so they are connected
    // after the fill.
    for (int i = 0; i < 2; ++i) {
        connect(m_pDate[i], &QDateEdit::dateChanged, this, [this] { StoreRange(); });
        connect(m_pTime[i], &QTimeEdit::timeChanged, this, [this] { StoreRange(); });
    }
    connect(m_pAll, &QCheckBox::clicked, this, [this](bool on) {
        m_Model.m_nAllChannels = on ? 1 : 0;
        // The flag is stored before ChannelEnabled is asked again, so the boxes follow the new
        // state.
        for (int ch = 0; ch < 16; ++ch) m_Channels[static_cast<size_t>(ch)]->setEnabled(m_Model.ChannelEnabled(ch));
    });
    connect(m_pEventOnly, &QCheckBox::clicked, this, [this](bool on) { m_Model.m_nEventOnly = on ? 1 : 0; });
    connect(m_pUseMark, &QCheckBox::clicked, this, [this](bool on) { m_Model.m_nUseMark = on ? 1 : 0; });
    connect(m_pAutoPlayer, &QCheckBox::clicked, this, [this](bool on) { m_Model.m_nAutoPlayer = on ? 1 : 0; });
    for (int i = 0; i < 5; ++i)
        connect(m_pMedium[i], &QRadioButton::clicked, this, [this, i] { m_Model.m_nBackupMedium = i; });
}

void CPageBackupSetup::StoreRange() {
    if (m_bShowing) return;
    // Both ends are read again whichever picker changed.
    m_Model.m_stBackupStart = FromPickers(m_pDate[0]->date(), m_pTime[0]->time());
    m_Model.m_stBackupEnd = FromPickers(m_pDate[1]->date(), m_pTime[1]->time());
}
