/*
 * Ties the alarm page's controls to its model, showing one motion channel (m_nChannel) and one
 * alarm output (m_nOutput) at a time. OnChannel and OnOutput move the selection, ShowChannel and
 * ShowOutput refill the controls from the model, and the handlers write to the entry selected at
 * that moment. Signals raised by a refill are kept from the model by m_bShowing. OnInitDialog
 * enables and fills just the groups whose blocks have been read, then connects the remaining
 * handlers. The grid control works on the area rows of the same model.
 */
#include "setup/ui/RecordSetup.h"

#include <QPushButton>

#include "setup/SetupPageText.h"
#include "setup/ui/SetupControls.h"

using SetupControls::Label;

namespace {
// The two tables run in parallel: box 1416 at index 4 stands for bit 6. Bits 4 and 5 have no box
// here, and SetEventBit leaves them as they are.
constexpr int kEventIds[6] = {1267, 1289, 1290, 1291, 1416, 1417};
constexpr int kEventBits[6] = {0, 1, 2, 3, 6, 7};
constexpr uint32_t IDS_ALL = 41538;
}  // namespace

CRecordSetup::CRecordSetup(QWidget* parent) : CSetupPage(IDD, parent) {
    m_pEvents = new QGroupBox(ControlText(1272), this);
    m_pEvents->setGeometry(DluRect(3, 3, 344, 190));
    m_pCommon = new QGroupBox(ControlText(1211), m_pEvents);
    m_pCommon->setGeometry(DluRect(6, 10, 332, 28));
    m_pPre = new QComboBox(m_pCommon);
    m_pPre->setObjectName("combo1229");
    m_pPre->setGeometry(DluRect(86, 11, 70, 12));
    Label(*this, m_pCommon, StaticText(0), QRect(8, 13, 76, 10), m_pPre);
    m_pPost = new QComboBox(m_pCommon);
    m_pPost->setObjectName("combo1230");
    m_pPost->setGeometry(DluRect(252, 11, 70, 12));
    Label(*this, m_pCommon, StaticText(1), QRect(170, 13, 80, 10), m_pPost);

    m_pMotion = new QGroupBox(ControlText(1235), m_pEvents);
    m_pMotion->setGeometry(DluRect(6, 40, 332, 146));
    for (int i = 0; i < 16; ++i) {
        m_pChannel[i] = new QRadioButton(ControlText(1076 + i), m_pMotion);
        m_pChannel[i]->setObjectName(QStringLiteral("radio%1").arg(1076 + i));
        // Four buttons to a row: i = 6 is column 2 of row 1, at x 84 and y 25.
        m_pChannel[i]->setGeometry(DluRect(8 + (i % 4) * 38, 12 + (i / 4) * 13, 36, 10));
        connect(m_pChannel[i], &QRadioButton::clicked, this, [this, i] { OnChannel(i); });
    }
    // Radio buttons with the same parent exclude each other, so among the channel buttons a click
    // on a mode would clear the channel's mark.
    auto* modeBox = new QWidget(m_pMotion);  // its own radio group
    modeBox->setGeometry(DluRect(8, 68, 150, 12));
    m_pFull = new QRadioButton(ControlText(1040), modeBox);
    m_pFull->setObjectName("radio1040");
    m_pFull->setGeometry(DluRect(0, 0, 60, 10));
    m_pArea = new QRadioButton(ControlText(1041), modeBox);
    m_pArea->setObjectName("radio1041");
    m_pArea->setGeometry(DluRect(70, 0, 60, 10));
    m_pSense = new QSlider(Qt::Horizontal, m_pMotion);
    m_pSense->setObjectName("slider1043");
    m_pSense->setGeometry(DluRect(8, 98, 130, 14));
    Label(*this, m_pMotion, StaticText(2), QRect(8, 86, 80, 10), m_pSense);
    m_pSenseText = new QLabel(m_pMotion);
    m_pSenseText->setObjectName("static1277");
    m_pSenseText->setGeometry(DluRect(142, 100, 16, 10));
    m_pAreaCtrl = new CMotionAreaCtrl(m_pMotion);
    m_pAreaCtrl->setObjectName("static1294");
    m_pAreaCtrl->setGeometry(DluRect(164, 10, 162, 132));

    auto* names = new QGroupBox(StaticText(3), this);
    names->setGeometry(DluRect(3, 195, 344, 28));
    m_pNameInput = new QComboBox(names);
    m_pNameInput->setObjectName("combo1405");
    m_pNameInput->setGeometry(DluRect(8, 11, 60, 12));
    m_pName = new QLineEdit(names);
    m_pName->setObjectName("edit1404");
    m_pName->setGeometry(DluRect(74, 11, 140, 12));
    m_pName->setMaxLength(16);
    m_pNameInput->setAccessibleName(StaticText(3).trimmed());
    m_pName->setAccessibleName(StaticText(3).trimmed());

    m_pOutputs = new QGroupBox(ControlText(1273), this);
    m_pOutputs->setGeometry(DluRect(3, 225, 344, 152));
    for (int i = 0; i < 4; ++i) {
        m_pOutput[i] = new QRadioButton(ControlText(1284 + i), m_pOutputs);
        m_pOutput[i]->setObjectName(QStringLiteral("radio%1").arg(1284 + i));
        m_pOutput[i]->setGeometry(DluRect(8 + i * 82, 11, 80, 10));
        connect(m_pOutput[i], &QRadioButton::clicked, this, [this, i] { OnOutput(i); });
    }
    auto* inputs = new QGroupBox(ControlText(1236), m_pOutputs);
    inputs->setGeometry(DluRect(6, 24, 332, 36));
    for (int i = 0; i < 16; ++i) {
        m_pInput[i] = new QCheckBox(inputs);
        m_pInput[i]->setObjectName(QStringLiteral("check%1").arg(1248 + i));
        m_pInput[i]->setGeometry(DluRect(8 + i * 17, 22, 10, 10));
        Label(*this, inputs, StaticText(4 + i), QRect(8 + i * 17, 11, 14, 10), m_pInput[i]);
        // The output is read when the box is clicked, so one connection serves all four outputs.
        connect(m_pInput[i], &QCheckBox::clicked, this, [this, i](bool on) { m_Model.SetInput(m_nOutput, i, on); });
    }
    auto* all = new QPushButton(ControlText(1264), inputs);
    all->setObjectName("button1264");
    all->setGeometry(DluRect(286, 8, 40, 12));
    auto* none = new QPushButton(ControlText(1265), inputs);
    none->setObjectName("button1265");
    none->setGeometry(DluRect(286, 21, 40, 12));
    // The model changes first, and ShowOutput then brings the sixteen boxes in line with it.
    connect(all, &QPushButton::clicked, this, [this] {
        m_Model.AllInputs(m_nOutput, true);
        ShowOutput();
    });
    connect(none, &QPushButton::clicked, this, [this] {
        m_Model.AllInputs(m_nOutput, false);
        ShowOutput();
    });

    auto* events = new QGroupBox(ControlText(1288), m_pOutputs);
    events->setGeometry(DluRect(6, 62, 226, 52));
    for (int i = 0; i < 6; ++i) {
        m_pEventBox[i] = new QCheckBox(ControlText(kEventIds[i]), events);
        m_pEventBox[i]->setObjectName(QStringLiteral("check%1").arg(kEventIds[i]));
        // Boxes 0, 1 and 4 form the left column and 2, 3 and 5 the right one. So i = 3 sits at x
        // 108, y 24 with width 58 and ends at 166, clear of the channel combo at 172. The bottom
        // row has no combo beside it and may be 114 wide.
        const int col = i == 2 || i == 3 || i == 5 ? 1 : 0;
        const int row = i == 0 || i == 2 ? 0 : i == 1 || i == 3 ? 1 : 2;
        m_pEventBox[i]->setGeometry(DluRect(8 + col * 100, 11 + row * 13, col ? (row == 2 ? 114 : 58) : 94, 10));
        const int bit = kEventBits[i];
        connect(m_pEventBox[i], &QCheckBox::clicked, this, [this, bit](bool on) { SetEventBit(bit, on); });
    }
    m_pLossCh = new QComboBox(events);
    m_pLossCh->setObjectName("combo1268");
    m_pLossCh->setGeometry(DluRect(172, 9, 46, 12));
    m_pLossCh->setAccessibleName(ControlText(1290));
    m_pMotionCh = new QComboBox(events);
    m_pMotionCh->setObjectName("combo1292");
    m_pMotionCh->setGeometry(DluRect(172, 22, 46, 12));
    m_pMotionCh->setAccessibleName(ControlText(1291));

    auto* off = new QGroupBox(ControlText(1293), m_pOutputs);
    off->setGeometry(DluRect(236, 62, 102, 52));
    m_pManual = new QRadioButton(ControlText(1400), off);
    m_pManual->setObjectName("radio1400");
    m_pManual->setGeometry(DluRect(6, 11, 46, 10));
    m_pAuto = new QRadioButton(ControlText(1401), off);
    m_pAuto->setObjectName("radio1401");
    m_pAuto->setGeometry(DluRect(54, 11, 44, 10));
    // These limits also bound what ShowOutput can display, since a spin box clamps the values set
    // by code.
    m_pOffTime = SetupControls::Spin(*this, off, "edit1270", QRect(6, 28, 50, 12), 1, 300);
    m_pOffTime->setAccessibleName(ControlText(1293));
    Label(*this, off, StaticText(20), QRect(60, 30, 30, 10));

    auto* buzzer = new QGroupBox(ControlText(1295), m_pOutputs);
    buzzer->setGeometry(DluRect(6, 116, 332, 30));
    m_pBuzzer = new QCheckBox(ControlText(1414), buzzer);
    m_pBuzzer->setObjectName("check1414");
    m_pBuzzer->setGeometry(DluRect(8, 14, 50, 10));
    m_pBuzzerTime = SetupControls::Spin(*this, buzzer, "edit1274", QRect(64, 12, 44, 12), 1, 99);
    m_pBuzzerTime->setAccessibleName(ControlText(1295).trimmed());
    Label(*this, buzzer, StaticText(20), QRect(112, 14, 30, 10));

    // Everything but the names waits for the blocks it shows.
    for (QWidget* w : {static_cast<QWidget*>(m_pEvents), static_cast<QWidget*>(m_pOutputs)}) w->setEnabled(false);
    // Until another function is put in, there is no still: SetPicture ignores the null and the
    // grid lies over the picture already held, at first a black one. ShowChannel calls this
    // without a test, so it must not be left empty.
    m_GetScreenImage = [](int) -> const uint8_t* { return nullptr; };
}

void CRecordSetup::OnInitDialog() {
    const int n = m_Model.Channels();
    for (int i = 1; i <= n; ++i) {
        m_pNameInput->addItem(FormatText(IDS_SETUP_CHANNEL_ITEM, i));
        m_pLossCh->addItem(QString::number(i));
        m_pMotionCh->addItem(QString::number(i));
    }
    // The entry for all follows the last channel. With 16 channels it has index 16, while index 0
    // is channel 1; the model's item functions work with these indexes.
    m_pLossCh->addItem(LoadText(IDS_ALL));
    m_pMotionCh->addItem(LoadText(IDS_ALL));
    // The video standard goes first because Attach redraws at once and the source rectangle
    // depends on it.
    m_pAreaCtrl->SetNtsc(m_Model.IsNtsc());
    m_pAreaCtrl->Attach(&m_Model);
    m_pBuzzerTime->setValue(1);
    // A disabled parent disables its children too, so the outer group opens if either block was
    // read, and the two inner groups are then set one by one.
    m_pEvents->setEnabled(m_Model.m_bCommonRead || m_Model.m_bMotionRead);
    m_pCommon->setEnabled(m_Model.m_bCommonRead);
    m_pMotion->setEnabled(m_Model.m_bMotionRead);
    // Each block is shown only if it was read; the controls of the others stay disabled.
    if (m_Model.m_bCommonRead) InitCommonOptions();
    if (m_Model.m_bMotionRead) InitMotionDetect();
    if (m_Model.m_bAlarmRead) InitAlarm();
    m_pNameInput->setCurrentIndex(0);
    m_pName->setText(FromUtf8(m_Model.m_strAlarmName[0]));

    // Connected after the fill, so showing the stored times does not write them back. Index 0 is
    // one second: choosing index 4 stores 5.
    connect(m_pPre, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) m_Model.m_byPreRecord = static_cast<uint8_t>(i + 1);
    });
    connect(m_pPost, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) m_Model.m_byPostRecord = static_cast<uint8_t>(i + 1);
    });
    connect(m_pFull, &QRadioButton::clicked, this, [this] {
        // A click on the mode already in force ends here, so the model's mode is set again only on
        // a real change.
        if (m_Model.IsFullMode(m_nChannel)) return;
        m_Model.SetAreaMode(m_nChannel, false);
        m_pAreaCtrl->ShowChannel(m_nChannel);
    });
    connect(m_pArea, &QRadioButton::clicked, this, [this] {
        if (m_Model.IsAreaMode(m_nChannel)) return;
        m_Model.SetAreaMode(m_nChannel, true);
        m_pAreaCtrl->ShowChannel(m_nChannel);
    });
    // The slider counts from 0 and the label from 1, so 4 reads as 5. The label follows every
    // change, but only a move outside a refill is stored.
    connect(m_pSense, &QSlider::valueChanged, this, [this](int v) {
        m_pSenseText->setText(QString::number(v + 1));
        if (!m_bShowing) m_Model.m_byMotionSense[static_cast<size_t>(m_nChannel)] = static_cast<uint8_t>(v);
    });
    // setText does not raise textEdited, so loading another name cannot overwrite the one stored.
    connect(m_pNameInput, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0) return;
        m_pName->setText(FromUtf8(m_Model.m_strAlarmName[static_cast<size_t>(i)]));
        m_pName->setFocus();
    });
    connect(m_pName, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int i = m_pNameInput->currentIndex();
        if (i >= 0) m_Model.SetAlarmName(i, t.toStdString());
    });
    connect(m_pManual, &QRadioButton::clicked, this, [this] { m_Model.SetAutoOff(m_nOutput, false); });
    connect(m_pAuto, &QRadioButton::clicked, this, [this] { m_Model.SetAutoOff(m_nOutput, true); });
    connect(m_pOffTime, &QSpinBox::valueChanged, this, [this](int v) {
        // Needs both flags: no refill under way and the set-up finished.
        if (!m_bShowing && m_bInitDone) m_Model.SetAlarmOffTime(m_nOutput, static_cast<unsigned>(v));
    });
    connect(m_pLossCh, &QComboBox::currentIndexChanged, this, [this](int i) {
        // ShowOutput changes this combo when another output is chosen; without the m_bShowing test
        // that would count as an edit.
        if (!m_bShowing && i >= 0) m_Model.SetVideoLossItem(m_nOutput, i);
    });
    connect(m_pMotionCh, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_bShowing && i >= 0) m_Model.SetMotionItem(m_nOutput, i);
    });
    connect(m_pBuzzer, &QCheckBox::clicked, this, [this](bool on) { m_Model.m_nBuzzerOn = on ? 1 : 0; });
    connect(m_pBuzzerTime, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_bShowing) m_Model.m_byBuzzerSeconds = static_cast<uint8_t>(v);
    });
    m_bInitDone = true;
}

// Fills the lists with 1 to 20 seconds before and 1 to 99 seconds after the event. Clearing them
// first keeps a second call from doubling the entries.
void CRecordSetup::InitCommonOptions() {
    m_pPre->clear();
    m_pPost->clear();
    for (int i = 1; i <= 99; ++i) {
        const QString text = FormatText(i == 1 ? IDS_SETUP_SECOND : IDS_SETUP_SECONDS, i);
        if (i <= 20) m_pPre->addItem(text);
        m_pPost->addItem(text);
    }
    // An index is the seconds less one: a stored 5 selects index 4. A stored 0 gives -1, which
    // leaves nothing selected.
    m_pPre->setCurrentIndex(m_Model.m_byPreRecord - 1);
    m_pPost->setCurrentIndex(m_Model.m_byPostRecord - 1);
}

void CRecordSetup::InitMotionDetect() {
    const int n = m_Model.Channels();
    for (int i = 0; i < 16; ++i) m_pChannel[i]->setEnabled(i < n);
    // The range has to be set before ShowChannel, since the slider clamps a value to the range in
    // force.
    m_pSense->setRange(0, m_Model.SensitivityMax());
    ShowChannel();
    m_pAreaCtrl->ShowChannel(0);
}

// Opens the outputs group, which the constructor disabled, and shows the selected output. The
// buzzer is filled here and not in ShowOutput because the model keeps one setting for it, not one
// for each output.
void CRecordSetup::InitAlarm() {
    m_pOutputs->setEnabled(true);
    const int n = m_Model.Channels();
    for (int i = 0; i < 16; ++i) m_pInput[i]->setEnabled(i < n);
    ShowOutput();
    m_pBuzzer->setChecked(m_Model.m_nBuzzerOn != 0);
    m_pBuzzerTime->setValue(m_Model.m_byBuzzerSeconds);
}

// A channel the unit does not have is ignored, so m_nChannel stays a valid index for the model's
// arrays.
void CRecordSetup::OnChannel(int channel) {
    if (channel < 0 || channel >= m_Model.Channels()) return;
    m_nChannel = channel;
    ShowChannel();
}

// Refills the motion controls for m_nChannel under m_bShowing, as setting the slider would
// otherwise count as an edit.
void CRecordSetup::ShowChannel() {
    m_bShowing = true;
    const size_t c = static_cast<size_t>(m_nChannel);
    m_pChannel[m_nChannel]->setChecked(true);
    // Qt does not uncheck the checked button of an exclusive pair directly; the call that passes
    // true moves the mark and clears the other.
    m_pFull->setChecked(m_Model.IsFullMode(m_nChannel));
    m_pArea->setChecked(m_Model.IsAreaMode(m_nChannel));
    m_pSense->setValue(m_Model.m_byMotionSense[c]);
    // Set directly as well, because the slider signals nothing when two channels share the same
    // sensitivity.
    m_pSenseText->setText(QString::number(m_Model.m_byMotionSense[c] + 1));
    // The picture is only stored here; the ShowChannel call after it draws it together with the
    // channel's cells.
    m_pAreaCtrl->SetPicture(m_GetScreenImage(m_nChannel));
    m_pAreaCtrl->ShowChannel(m_nChannel);
    m_bShowing = false;
}

void CRecordSetup::OnOutput(int output) {
    // The spin holds 1..300, so the time it shows is always one the output takes.
    m_nOutput = output;
    // The selection has moved by now, since the refill reads m_nOutput.
    ShowOutput();
}

// Refills every control that belongs to the selected output. The flag covers the spin box and both
// combos, whose signals fire on changes by code too.
void CRecordSetup::ShowOutput() {
    m_bShowing = true;
    const size_t o = static_cast<size_t>(m_nOutput);
    m_pOutput[m_nOutput]->setChecked(true);
    const bool autoOff = m_Model.IsAutoOff(m_nOutput);
    m_pManual->setChecked(!autoOff);
    m_pAuto->setChecked(autoOff);
    m_pOffTime->setValue(static_cast<int>(m_Model.AlarmOffTime(m_nOutput)));
    for (int i = 0; i < 16; ++i) m_pInput[i]->setChecked(m_Model.Input(m_nOutput, i));
    // The shift binds tighter than the mask: 0x41 has bits 0 and 6 set and so checks boxes 0 and
    // 4.
    for (int i = 0; i < 6; ++i) m_pEventBox[i]->setChecked(m_Model.m_bySrcEvents[o] >> kEventBits[i] & 1);
    m_pLossCh->setCurrentIndex(m_Model.VideoLossItem(m_nOutput));
    m_pMotionCh->setCurrentIndex(m_Model.MotionItem(m_nOutput));
    m_bShowing = false;
}

void CRecordSetup::SetEventBit(int bit, bool on) {
    uint8_t& e = m_Model.m_bySrcEvents[static_cast<size_t>(m_nOutput)];
    // Only the given bit changes: bit 6 switched on turns 0x01 into 0x41, and switched off again
    // gives 0x01. The arithmetic is done in a wider type, hence the cast back to a byte.
    e = static_cast<uint8_t>(on ? e | (1u << bit) : e & ~(1u << bit));
}
