/*
 * Edits the unit's split-screen tiles, the channel sequence, the spot monitor and two transparency
 * values. The constructor builds the controls; OnInitDialog fills them from the model and then
 * connects most edits, which write straight into it. Choosing a user screen runs through
 * OnUserScreen to the preview and ShowTiles. The tile combos are connected from the start, so
 * m_bShowing blocks their writes while they are being filled. ShowMasks redraws the channel boxes
 * from the model's two bit masks.
 */
#include "setup/ui/DisplaySetup.h"

#include <QGroupBox>
#include <QPushButton>

#include "setup/ui/SetupControls.h"

using SetupControls::Label;

CDisplaySetup::CDisplaySetup(QWidget* parent) : CSetupPage(IDD, parent) {
    auto* user = new QGroupBox(StaticText(0), this);
    user->setGeometry(DluRect(3, 3, 344, 116));
    for (int i = 0; i < 8; ++i) {
        m_pUser[i] = new QRadioButton(ControlText(1040 + i), user);
        m_pUser[i]->setObjectName(QStringLiteral("radio%1").arg(1040 + i));
        m_pUser[i]->setGeometry(DluRect(8, 12 + i * 12, 50, 10));
        // The radio passes its position, which OnUserScreen looks up in m_Screens; it is not
        // itself a screen number.
        connect(m_pUser[i], &QRadioButton::clicked, this, [this, i] { OnUserScreen(i); });
    }
    m_pPreview = new CLayoutPreviewWnd(m_Model, user);
    m_pPreview->setObjectName("static1323");
    m_pPreview->setGeometry(DluRect(62, 12, 130, 98));
    for (int t = 0; t < 13; ++t) {
        // Tiles 0 to 6 fill the left column and 7 to 12 the right one. Tile 8 lands at x = 198 +
        // 72 = 270, y = 12 + 14 = 26.
        const int x = 198 + (t / 7) * 72, y = 12 + (t % 7) * 14;
        m_pTile[t] = new QComboBox(user);
        m_pTile[t]->setObjectName(QStringLiteral("combo%1").arg(1324 + t));
        m_pTile[t]->setGeometry(DluRect(x + 30, y, 36, 12));
        // The number of channels is read later, so sixteen entries are made here and OnInitDialog
        // removes the surplus.
        for (int ch = 1; ch <= 16; ++ch) m_pTile[t]->addItem(QString::number(ch));
        m_pTileLabel[t] = Label(*this, user, StaticText(1 + t), QRect(x, y + 2, 28, 10), m_pTile[t]);
        connect(m_pTile[t], &QComboBox::currentIndexChanged, this, [this, t](int item) {
            // Skips changes made by the program and the empty selection -1. What is left is the
            // operator's choice, whose item index is the zero-based channel.
            if (m_bShowing || item < 0) return;
            m_Model.SetTile(m_nScreen, t, item);
            m_pPreview->Refresh();
        });
    }

    auto* seq = new QGroupBox(StaticText(14), this);
    seq->setGeometry(DluRect(3, 122, 344, 72));
    m_pSeqInterval = SetupControls::Spin(*this, seq, "edit1337", QRect(50, 12, 44, 12), 1, 300);
    Label(*this, seq, StaticText(15), QRect(8, 14, 40, 10), m_pSeqInterval);
    Label(*this, seq, StaticText(16), QRect(98, 14, 20, 10));
    m_pSkipLoss = new QCheckBox(ControlText(1339), seq);
    m_pSkipLoss->setObjectName("check1339");
    m_pSkipLoss->setGeometry(DluRect(130, 13, 110, 10));
    m_pAlarmSeq = new QCheckBox(ControlText(1340), seq);
    m_pAlarmSeq->setObjectName("check1340");
    m_pAlarmSeq->setGeometry(DluRect(244, 13, 96, 10));
    auto* seqCh = new QGroupBox(StaticText(17), seq);
    seqCh->setGeometry(DluRect(6, 28, 332, 40));
    m_SeqBoxes = SetupControls::Boxes(*this, seqCh, 1007, 16, 4, 10, 35, 8);

    auto* spot = new QGroupBox(StaticText(18), this);
    spot->setGeometry(DluRect(3, 197, 344, 90));
    // The ids are not consecutive because the spin boxes sit between them. The position in this
    // list, 0 to 2, is the value stored in m_bySpotMode.
    const int modeIds[3] = {1341, 1342, 1345};
    for (int i = 0; i < 3; ++i) {
        m_pSpotMode[i] = new QRadioButton(ControlText(modeIds[i]), spot);
        m_pSpotMode[i]->setObjectName(QStringLiteral("radio%1").arg(modeIds[i]));
        const int xs[3] = {8, 92, 214};
        m_pSpotMode[i]->setGeometry(DluRect(xs[i], 12, i == 1 ? 72 : 80, 10));
        connect(m_pSpotMode[i], &QRadioButton::clicked, this,
                [this, i] { m_Model.m_bySpotMode = static_cast<uint8_t>(i); });
    }
    m_pSpotInput = SetupControls::Spin(*this, spot, "edit1343", QRect(166, 10, 40, 12), 1, 16);
    // The input number has no label of its own, so it borrows the caption of the radio button
    // beside it for screen readers.
    m_pSpotInput->setAccessibleName(ControlText(1342));
    m_pSpotInterval = SetupControls::Spin(*this, spot, "edit1346", QRect(50, 26, 44, 12), 1, 300);
    Label(*this, spot, StaticText(15), QRect(8, 28, 40, 10), m_pSpotInterval);
    Label(*this, spot, StaticText(16), QRect(98, 28, 20, 10));
    m_pSpotOutput = new QCheckBox(ControlText(1364), spot);
    m_pSpotOutput->setObjectName("check1364");
    m_pSpotOutput->setGeometry(DluRect(130, 27, 100, 10));
    m_pSpotSkip = new QCheckBox(ControlText(1365), spot);
    m_pSpotSkip->setObjectName("check1365");
    m_pSpotSkip->setGeometry(DluRect(244, 27, 96, 10));
    auto* autoSel = new QGroupBox(StaticText(19), spot);
    autoSel->setGeometry(DluRect(6, 42, 332, 44));
    m_SpotBoxes = SetupControls::Boxes(*this, autoSel, 1348, 16, 4, 10, 35, 8);

    auto* tr = new QGroupBox(StaticText(20), this);
    tr->setGeometry(DluRect(3, 290, 344, 30));
    for (int i = 0; i < 2; ++i) {
        m_pTransparency[i] = new QSlider(Qt::Horizontal, tr);
        m_pTransparency[i]->setObjectName(QStringLiteral("slider%1").arg(1366 + i));
        m_pTransparency[i]->setGeometry(DluRect(40 + i * 170, 12, 90, 12));
        m_pTransparency[i]->setRange(0, 80);
        Label(*this, tr, StaticText(21 + i), QRect(8 + i * 170, 14, 30, 10), m_pTransparency[i]);
        m_pTransparencyText[i] = new QLabel(tr);
        m_pTransparencyText[i]->setObjectName(QStringLiteral("static%1").arg(1368 + i));
        m_pTransparencyText[i]->setGeometry(DluRect(134 + i * 170, 14, 30, 10));
    }
    // ALL / NONE of both channel groups.
    const int allIds[2] = {1259, 1261};
    QGroupBox* groups[2] = {seqCh, autoSel};
    for (int m = 0; m < 2; ++m) {
        auto* all = new QPushButton(ControlText(allIds[m]), groups[m]);
        all->setObjectName(QStringLiteral("button%1").arg(allIds[m]));
        all->setGeometry(DluRect(288, m ? 10 : 8, 40, 12));
        auto* none = new QPushButton(ControlText(allIds[m] + 1), groups[m]);
        none->setObjectName(QStringLiteral("button%1").arg(allIds[m] + 1));
        none->setGeometry(DluRect(288, m ? 24 : 22, 40, 12));
        // The loop index is cast to the mask, so the order of groups has to follow the Mask enum:
        // sequence boxes first, then spot boxes.
        const auto mask = static_cast<CDisplaySetupModel::Mask>(m);
        connect(all, &QPushButton::clicked, this, [this, mask] {
            // The buttons change the mask in the model first; ShowMasks then brings the boxes into
            // line with it.
            m_Model.All(mask);
            ShowMasks();
        });
        connect(none, &QPushButton::clicked, this, [this, mask] {
            m_Model.None(mask);
            ShowMasks();
        });
    }
}

void CDisplaySetup::OnInitDialog() {
    // Removing entries can change a combo's selection and fire its handler, which must not store a
    // tile now.
    m_bShowing = true;
    const int n = m_Model.Channels();
    // Entries go from the end, so the index of those that stay still equals the channel. With 9
    // channels, 10 to 16 are removed.
    for (QComboBox* c : m_pTile)
        while (c->count() > n) c->removeItem(c->count() - 1);
    m_Screens = m_Model.PresentScreens();
    // The eight radios stand for the present screens in order; those without a screen are
    // disabled.
    for (int i = 0; i < 8; ++i) m_pUser[i]->setEnabled(i < static_cast<int>(m_Screens.size()));
    m_pUser[0]->setChecked(true);
    m_pSeqInterval->setValue(m_Model.m_wSeqInterval);
    m_pSkipLoss->setChecked(m_Model.m_bSeqSkipVideoLoss != 0);
    m_pAlarmSeq->setChecked(m_Model.m_bAlarmSequence != 0);
    // A mode of 3 or more has no radio. The expression then unchecks the first one, so no mode
    // appears selected.
    m_pSpotMode[m_Model.m_bySpotMode < 3 ? m_Model.m_bySpotMode : 0]->setChecked(m_Model.m_bySpotMode < 3);
    // The range is set before the value, so an input above the channel count is clamped: 12 on a
    // 9-channel unit shows 9.
    m_pSpotInput->setRange(1, n);
    m_pSpotInput->setValue(m_Model.m_bySpotInput);
    m_pSpotInterval->setValue(m_Model.m_wSpotInterval);
    m_pSpotOutput->setChecked(m_Model.m_bSpotMonitorOutput != 0);
    m_pSpotSkip->setChecked(m_Model.m_bSpotSkipVideoLoss != 0);
    // Index 0 is the status and 1 the menu transparency, the same order the slider handlers below
    // use.
    const uint8_t tr[2] = {m_Model.m_byStatusTransparency, m_Model.m_byMenuTransparency};
    for (int i = 0; i < 2; ++i) {
        m_pTransparency[i]->setValue(tr[i]);
        // Read back from the slider, so the text shows the value after clamping to 0..80: a stored
        // 95 reads "80 %".
        m_pTransparencyText[i]->setText(QStringLiteral("%1 %").arg(m_pTransparency[i]->value()));
    }
    for (int ch = 0; ch < 16; ++ch) {
        // All sixteen boxes stay visible; those past the unit's channels cannot be clicked.
        m_SeqBoxes[static_cast<size_t>(ch)]->setEnabled(ch < n);
        m_SpotBoxes[static_cast<size_t>(ch)]->setEnabled(ch < n);
        connect(m_SeqBoxes[static_cast<size_t>(ch)], &QCheckBox::clicked, this,
                [this, ch](bool on) { m_Model.SetChannel(CDisplaySetupModel::kSequence, ch, on); });
        connect(m_SpotBoxes[static_cast<size_t>(ch)], &QCheckBox::clicked, this,
                [this, ch](bool on) { m_Model.SetChannel(CDisplaySetupModel::kSpot, ch, on); });
    }
    ShowMasks();
    m_bShowing = false;
    // Selects the first present screen and fills its tiles. ShowTiles sets and clears m_bShowing
    // itself, so the flag does not have to be held across this call.
    OnUserScreen(0);

    // valueChanged also fires for setValue. Connecting after the fill keeps clamped start values
    // from replacing what the unit sent.
    connect(m_pSeqInterval, &QSpinBox::valueChanged, this, [this](int v) { m_Model.SetSeqInterval(v); });
    connect(m_pSpotInterval, &QSpinBox::valueChanged, this, [this](int v) { m_Model.SetSpotInterval(v); });
    connect(m_pSpotInput, &QSpinBox::valueChanged, this, [this](int v) { m_Model.SetSpotInput(v); });
    // clicked reports the operator's action and not setChecked.
    connect(m_pSkipLoss, &QCheckBox::clicked, this, [this](bool on) { m_Model.m_bSeqSkipVideoLoss = on; });
    connect(m_pAlarmSeq, &QCheckBox::clicked, this, [this](bool on) { m_Model.m_bAlarmSequence = on; });
    connect(m_pSpotOutput, &QCheckBox::clicked, this, [this](bool on) { m_Model.m_bSpotMonitorOutput = on; });
    connect(m_pSpotSkip, &QCheckBox::clicked, this, [this](bool on) { m_Model.m_bSpotSkipVideoLoss = on; });
    // These are connected late for the same reason as the spin boxes; the percent text follows the
    // slider while it moves.
    for (int i = 0; i < 2; ++i)
        connect(m_pTransparency[i], &QSlider::valueChanged, this, [this, i](int v) {
            (i ? m_Model.m_byMenuTransparency : m_Model.m_byStatusTransparency) = static_cast<uint8_t>(v);
            m_pTransparencyText[i]->setText(QStringLiteral("%1 %").arg(v));
        });
}

void CDisplaySetup::OnUserScreen(int radio) {
    // Also covers a unit without any present screen, where the call from OnInitDialog ends here.
    if (radio < 0 || radio >= static_cast<int>(m_Screens.size())) return;
    m_nScreen = m_Screens[static_cast<size_t>(radio)];
    // Needed for the call from OnInitDialog, where nobody clicked. setChecked emits no clicked, so
    // this does not call itself again.
    m_pUser[radio]->setChecked(true);
    m_pPreview->SetScreen(m_nScreen);
    ShowTiles();
}

// Shows as many of the thirteen combos as the screen has tiles and hides the rest with their
// labels. The hidden ones are set as well, under the same flag.
void CDisplaySetup::ShowTiles() {
    m_bShowing = true;
    const int tiles = CDisplaySetupModel::Tiles(m_nScreen);
    for (int t = 0; t < 13; ++t) {
        const bool shown = t < tiles;
        m_pTile[t]->setVisible(shown);
        m_pTileLabel[t]->setVisible(shown);
        const int ch = m_Model.m_byScreenTile[static_cast<size_t>(m_nScreen)][static_cast<size_t>(t)];
        // Index and channel are the same number, so a stored 4 selects "5". A channel past the
        // list leaves the combo blank, and the model keeps its value.
        m_pTile[t]->setCurrentIndex(ch < m_pTile[t]->count() ? ch : -1);
    }
    m_bShowing = false;
}

// Bit 0 is channel 1. The shift binds tighter than the &, so a mask of 0x0005 checks boxes 1 and
// 3. setChecked emits no clicked, so nothing is written back.
void CDisplaySetup::ShowMasks() {
    for (int ch = 0; ch < 16; ++ch) {
        m_SeqBoxes[static_cast<size_t>(ch)]->setChecked(m_Model.m_wSeqMask >> ch & 1);
        m_SpotBoxes[static_cast<size_t>(ch)]->setChecked(m_Model.m_wSpotMask >> ch & 1);
    }
}
