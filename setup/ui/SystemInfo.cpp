/*
 * Lays out four caption and value rows in a group box, then fills the values from the model when
 * the page is initialised. The product line is the exception: its text comes from the dialog
 * template and is set at construction.
 */
#include "setup/ui/SystemInfo.h"

#include <QGroupBox>

CSystemInfo::CSystemInfo(QWidget* parent) : CSetupPage(IDD, parent) {
    auto* group = new QGroupBox(StaticText(0), this);
    group->setGeometry(DluRect(3, 3, 344, 102));
    const int ys[] = {17, 37, 56, 76};
    QLabel* statics[4];
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(StaticText(1 + i), group);
        // Children are placed relative to the group, which sits at (3, 3), so 3 is taken off each
        // page coordinate: 15 becomes 12.
        label->setGeometry(DluRect(15 - 3, ys[i] - 3, 60, 10));
        statics[i] = new QLabel(group);
        statics[i]->setGeometry(DluRect(77 - 3, ys[i] - 3, 119, 10));
        statics[i]->setAlignment(Qt::AlignCenter);
        // Rows 0 to 3 get the names static1315 to static1318.
        statics[i]->setObjectName(QStringLiteral("static%1").arg(1315 + i));
    }
    m_pModelName = statics[0];
    m_pProduct = statics[1];
    m_pBios = statics[2];
    m_pMain = statics[3];
    m_pProduct->setText(ControlText(1316));
}

void CSystemInfo::OnInitDialog() {
    m_pBios->setText(QStringLiteral("N/A"));
    m_pMain->setText(QStringLiteral("N/A"));
    m_pModelName->setText(QString::fromStdString(m_Model.ModelName()));
    ShowVersions();
}

void CSystemInfo::ShowVersions() {
    m_pBios->setText(QString::fromLatin1(m_Model.BiosVersion().c_str()));
    m_pMain->setText(QString::fromLatin1(m_Model.MainVersion().c_str()));
}
