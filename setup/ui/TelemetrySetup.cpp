/*
 * Shows the telemetry settings held by the model and writes the address and rate back before the
 * model sends them. Values the controls cannot represent are kept in the model rather than
 * replaced by what is displayed. That depends on filling the controls first, and on noticing
 * address changes only after that.
 */
#include "setup/ui/TelemetrySetup.h"

#include <QGroupBox>
#include <QLineEdit>

// Only the inner line edit is read-only, so typing is blocked while stepping still works.
CStepOnlySpinBox::CStepOnlySpinBox(QWidget* parent) : QSpinBox(parent) { lineEdit()->setReadOnly(true); }

CTelemetrySetup::CTelemetrySetup(QWidget* parent) : CSetupPage(IDD, parent) {
    auto* group = new QGroupBox(StaticText(0), this);
    group->setGeometry(DluRect(3, 3, 344, 67));
    // Takes page coordinates and subtracts the group's own origin of (3, 3), since the controls
    // are its children.
    auto at = [this](int x, int y, int w, int h) { return DluRect(x - 3, y - 3, w, h); };
    (new QLabel(StaticText(1), group))->setGeometry(at(11, 20, 48, 10));
    (new QLabel(StaticText(2), group))->setGeometry(at(11, 35, 48, 10));
    auto* addressLabel = new QLabel(StaticText(3), group);
    addressLabel->setGeometry(at(11, 54, 66, 10));
    auto* rateLabel = new QLabel(StaticText(4), group);
    rateLabel->setGeometry(at(179, 54, 66, 10));
    m_pPortA = new QLabel(group);
    m_pPortA->setGeometry(at(62, 16, 276, 13));
    m_pPortA->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pPortA->setObjectName("static1407");
    m_pPortB = new QLabel(group);
    m_pPortB->setGeometry(at(62, 33, 276, 13));
    m_pPortB->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pPortB->setObjectName("static1408");
    // The number cannot be typed: only the arrows (and arrow keys) change it.
    m_pAddress = new CStepOnlySpinBox(group);
    m_pAddress->setGeometry(at(79, 51, 46 + 10, 12));
    m_pAddress->setRange(0, 99);
    m_pAddress->setAlignment(Qt::AlignRight);
    m_pAddress->setObjectName("edit1398");
    m_pBaudRate = new QComboBox(group);
    m_pBaudRate->setGeometry(at(246, 51, 57, 12));
    for (const char* rate : {"1200 bps", "2400 bps", "4800 bps", "9600 bps", "19200 bps", "38400 bps"})
        m_pBaudRate->addItem(QString::fromLatin1(rate));
    // Disabled, so the operator cannot pick another rate.
    m_pBaudRate->setEnabled(false);
    m_pBaudRate->setObjectName("combo1399");
    addressLabel->setBuddy(m_pAddress);
    rateLabel->setBuddy(m_pBaudRate);
}

void CTelemetrySetup::OnInitDialog() {
    // The value is set before the signal is connected; otherwise filling the control would count
    // as a step. An address of 120 shows as 99 and stays 120 in the model until the operator
    // steps, for example down to 98.
    m_pAddress->setValue(std::min<int>(m_Model.m_nUnitAddress, 99));
    connect(m_pAddress, &QSpinBox::valueChanged, this, [this] { m_bAddressStepped = true; });
    // The list has six rates, so indexes 0 to 5 are selected and a 6 gives -1, an empty selection
    // that OnUpdate leaves alone.
    m_pBaudRate->setCurrentIndex(m_Model.m_nBaudIndex < m_pBaudRate->count() ? m_Model.m_nBaudIndex : -1);
    m_pPortA->setText(QString::fromLatin1(m_Model.m_strPortA.c_str()));
    m_pPortB->setText(QString::fromLatin1(m_Model.m_strPortB.c_str()));
}

int CTelemetrySetup::OnUpdate() {
    // The controls must hold the model's values before they are read. A combo box filled with
    // addItem starts at index 0, so an unfilled page would overwrite the rate with 0.
    EnsureInitialised();
    // An address above the spin's range is sent back as the unit gave it
    // unless the operator stepped it.
    if (m_bAddressStepped) m_Model.m_nUnitAddress = static_cast<uint8_t>(m_pAddress->text().toInt());
    // A rate the list does not hold stays as the unit gave it.
    if (m_pBaudRate->currentIndex() >= 0) m_Model.m_nBaudIndex = static_cast<uint8_t>(m_pBaudRate->currentIndex());
    return m_Model.OnUpdate();
}
