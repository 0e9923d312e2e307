/*
 * Builds the controls for a channel's title, its four picture values and the audio input, and
 * keeps them in step with the camera model. OnInitDialog fills the controls before it connects
 * their edit handlers, so the filling does not write back. The picture sliders are the exception:
 * they are connected in the constructor, and m_bShowing tells OnPictureSlider to refresh the
 * number beside a slider without storing it. Channels count from 0 in the model and from 1 on
 * screen.
 */
#include "setup/ui/CameraSetup.h"

#include <QGroupBox>

#include "setup/ui/SetupControls.h"

using SetupControls::Label;

CCameraSetup::CCameraSetup(QWidget* parent) : CSetupPage(IDD, parent) {
    auto* pic = new QGroupBox(StaticText(0), this);
    pic->setGeometry(DluRect(3, 3, 344, 128));
    m_pChannel = new QComboBox(pic);
    m_pChannel->setObjectName("combo1402");
    m_pChannel->setGeometry(DluRect(70, 14, 50, 12));
    Label(*this, pic, StaticText(1), QRect(12, 16, 56, 10), m_pChannel);
    m_pName = new QLineEdit(pic);
    m_pName->setObjectName("edit1303");
    m_pName->setGeometry(DluRect(70, 30, 120, 12));
    m_pName->setMaxLength(16);
    Label(*this, pic, StaticText(2), QRect(12, 32, 56, 10), m_pName);
    for (int i = 0; i < 4; ++i) {
        // Rows are 19 units apart, so the four sliders start at 50, 69, 88 and 107.
        const int y = 50 + i * 19;
        m_pSlider[i] = new QSlider(Qt::Horizontal, pic);
        m_pSlider[i]->setObjectName(QStringLiteral("slider%1").arg(1307 + i));
        m_pSlider[i]->setGeometry(DluRect(70, y, 220, 14));
        m_pSlider[i]->setRange(0, 100);
        Label(*this, pic, StaticText(3 + i), QRect(12, y + 2, 56, 10), m_pSlider[i]);
        m_pValue[i] = new QLabel(QStringLiteral("0"), pic);
        m_pValue[i]->setObjectName(QStringLiteral("static%1").arg(1311 + i));
        m_pValue[i]->setGeometry(DluRect(296, y + 2, 30, 10));
        connect(m_pSlider[i], &QSlider::valueChanged, this, [this, i] { OnPictureSlider(i); });
    }
    auto* audio = new QGroupBox(StaticText(7), this);
    audio->setGeometry(DluRect(3, 136, 344, 84));
    m_pGain = new QSlider(Qt::Horizontal, audio);
    m_pGain->setObjectName("slider1043");
    m_pGain->setGeometry(DluRect(110, 14, 180, 14));
    m_pGain->setRange(0, 5);
    Label(*this, audio, StaticText(8), QRect(12, 16, 96, 10), m_pGain);
    m_pGainText = new QLabel(QStringLiteral("0"), audio);
    m_pGainText->setObjectName("static1319");
    m_pGainText->setGeometry(DluRect(296, 16, 30, 10));
    m_pBypass = new QCheckBox(ControlText(1320), audio);
    m_pBypass->setObjectName("check1320");
    m_pBypass->setGeometry(DluRect(12, 32, 120, 10));
    m_pAudioCh = new QComboBox(audio);
    m_pAudioCh->setObjectName("combo1321");
    m_pAudioCh->setGeometry(DluRect(110, 46, 50, 12));
    Label(*this, audio, StaticText(9), QRect(12, 48, 96, 10), m_pAudioCh);
    m_pRate = new QComboBox(audio);
    m_pRate->setObjectName("combo1322");
    m_pRate->setGeometry(DluRect(110, 62, 50, 12));
    // The order matters: the item's index, 0 or 1, is what goes into m_byAudioRate.
    m_pRate->addItems({QStringLiteral("  8 KB"), QStringLiteral("12 KB")});
    Label(*this, audio, StaticText(10), QRect(12, 64, 96, 10), m_pRate);
}

void CCameraSetup::OnInitDialog() {
    const int n = m_Model.Channels();
    for (int i = 1; i <= n; ++i) {
        m_pChannel->addItem(QString::number(i));
        m_pAudioCh->addItem(QString::number(i));
    }
    m_pChannel->setCurrentIndex(0);
    ShowChannel();
    m_pGain->setValue(m_Model.m_byAudioGain);
    // The text reads the slider back, so it shows the value after clamping to 0..5. The slider's
    // handler is not connected yet and could not set it.
    m_pGainText->setText(QString::number(m_pGain->value()));
    m_pBypass->setChecked(m_Model.m_nAudioBypass != 0);
    // A channel the unit does not have selects nothing (-1) instead of a wrong entry. With 9
    // channels, index 8 is the last one accepted.
    m_pAudioCh->setCurrentIndex(m_Model.m_byAudioChannel < n ? m_Model.m_byAudioChannel : -1);
    m_pRate->setCurrentIndex(m_Model.m_byAudioRate < 2 ? m_Model.m_byAudioRate : -1);

    connect(m_pChannel, &QComboBox::currentIndexChanged, this, &CCameraSetup::OnSelchangeChannel);
    // textEdited fires for typing but not for setText, so ShowChannel can load another channel's
    // title without storing it again.
    connect(m_pName, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int ch = m_pChannel->currentIndex();
        if (ch >= 0) m_Model.SetTitle(ch, t.toStdString());
    });
    connect(m_pGain, &QSlider::valueChanged, this, [this](int v) {
        m_Model.m_byAudioGain = static_cast<uint8_t>(v);
        m_pGainText->setText(QString::number(v));
    });
    connect(m_pBypass, &QCheckBox::toggled, this, [this](bool on) { m_Model.m_nAudioBypass = on ? 1 : 0; });
    connect(m_pAudioCh, &QComboBox::currentIndexChanged, this, [this](int i) {
        // An index of -1 means no selection; casting it would store 255.
        if (i >= 0) m_Model.m_byAudioChannel = static_cast<uint8_t>(i);
    });
    connect(m_pRate, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) m_Model.m_byAudioRate = static_cast<uint8_t>(i);
    });
}

void CCameraSetup::OnSelchangeChannel() { ShowChannel(); }

void CCameraSetup::ShowChannel() {
    const int ch = m_pChannel->currentIndex();
    if (ch < 0) return;
    const size_t c = static_cast<size_t>(ch);
    // setValue fires valueChanged for each slider that moves. The flag keeps those calls from
    // writing into the model while a channel is being loaded.
    m_bShowing = true;
    m_pName->setText(FromUtf8(m_Model.m_strTitle[c]));
    m_pSlider[0]->setValue(m_Model.m_byBrightness[c]);
    m_pSlider[1]->setValue(m_Model.m_byContrast[c]);
    m_pSlider[2]->setValue(m_Model.m_bySaturation[c]);
    m_pSlider[3]->setValue(m_Model.HueSliderPos(ch));
    // The numbers are set here too because a slider whose value does not change sends no signal.
    // The hue position 0..100 is shown as -50..50: position 70 reads 20, and position 0 on a fresh
    // slider must read -50, not the initial "0".
    for (int i = 0; i < 4; ++i) m_pValue[i]->setText(QString::number(m_pSlider[i]->value() - (i == 3 ? 50 : 0)));
    m_bShowing = false;
    m_pName->setFocus();
}

void CCameraSetup::OnPictureSlider(int which) {
    const int v = m_pSlider[which]->value();
    m_pValue[which]->setText(QString::number(v - (which == 3 ? 50 : 0)));
    const int ch = m_pChannel->currentIndex();
    // The number above is refreshed in any case; the model is written only for an edit on an
    // initialised page with a channel selected.
    if (m_bShowing || ch < 0 || !IsInitialised()) return;
    const size_t c = static_cast<size_t>(ch);
    switch (which) {
    case 0: m_Model.m_byBrightness[c] = static_cast<uint8_t>(v); break;
    case 1: m_Model.m_byContrast[c] = static_cast<uint8_t>(v); break;
    case 2: m_Model.m_bySaturation[c] = static_cast<uint8_t>(v); break;
    // Hue goes through its own setter because the slider position is not handled as a plain field
    // value, matching HueSliderPos in ShowChannel.
    default: m_Model.SetHueSliderPos(ch, v); break;
    }
}
