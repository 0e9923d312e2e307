/*
 * Shows two groups of sixteen channel checkboxes, each with an all and a none button, on top of
 * the covert model. A click on a box writes one channel; the buttons change the model first and
 * then redraw the boxes from it through ShowMasks.
 */
#include "setup/ui/CovertSetup.h"

#include <QGroupBox>

#include "setup/ui/SetupControls.h"

CCovertSetup::CCovertSetup(QWidget* parent) : CSetupPage(IDD, parent) {
    const int firstBox[2] = {1421, 1505}, allId[2] = {1401, 1403};
    for (int g = 0; g < 2; ++g) {
        auto* group = new QGroupBox(StaticText(g), this);
        // The second group starts at 3 + 78 = 81, which leaves 6 units below the 72-unit-high
        // first one.
        group->setGeometry(DluRect(3, 3 + g * 78, 344, 72));
        m_Boxes[g] = SetupControls::Boxes(*this, group, firstBox[g], 16, 12, 16, 40, 8);
        m_pAll[g] = new QPushButton(ControlText(allId[g]), group);
        m_pAll[g]->setObjectName(QStringLiteral("button%1").arg(allId[g]));
        m_pAll[g]->setGeometry(DluRect(200, 48, 60, 14));
        // The none button's id is one above the all button's: 1402 and 1404.
        m_pNone[g] = new QPushButton(ControlText(allId[g] + 1), group);
        m_pNone[g]->setObjectName(QStringLiteral("button%1").arg(allId[g] + 1));
        m_pNone[g]->setGeometry(DluRect(270, 48, 60, 14));
    }
}

void CCovertSetup::OnInitDialog() {
    for (int g = 0; g < 2; ++g) {
        // The loop index doubles as the model's group, so the groups built in the constructor must
        // keep the order of that enum.
        const auto group = static_cast<CCovertSetupModel::Group>(g);
        for (int ch = 0; ch < 16; ++ch) {
            QCheckBox* box = m_Boxes[g][static_cast<size_t>(ch)];
            box->setEnabled(m_Model.IsEnabled(ch));
            connect(box, &QCheckBox::clicked, this,
                    [this, group, ch](bool on) { m_Model.SetCovert(group, ch, on); });
        }
        connect(m_pAll[g], &QPushButton::clicked, this, [this, group] {
            m_Model.All(group);
            ShowMasks();
        });
        connect(m_pNone[g], &QPushButton::clicked, this, [this, group] {
            m_Model.None(group);
            ShowMasks();
        });
    }
    ShowMasks();
}

// setChecked does not emit clicked, so redrawing the boxes never calls SetCovert.
void CCovertSetup::ShowMasks() {
    for (int g = 0; g < 2; ++g)
        for (int ch = 0; ch < 16; ++ch)
            m_Boxes[g][static_cast<size_t>(ch)]->setChecked(
                m_Model.IsCovert(static_cast<CCovertSetupModel::Group>(g), ch));
}
