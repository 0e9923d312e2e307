/*
 * Builds the About box once, in its constructor, from language texts and the modification time of
 * the executable. The two labels are also the only store of the shown texts: VersionText and
 * BuildText read them back.
 */
#include "app/ui/AboutDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "app/BuildInfo.h"
#include "app/ui/AppResources.h"
#include "uikit/UiText.h"

CAboutDlg::CAboutDlg(QWidget* parent) : CDialogBase(IDD, parent), m_pVersion(new QLabel(this)), m_pBuild(new QLabel(this)) {
    // Must come before the icon is loaded, since the ":/qdvr" path is found only once the
    // resources are registered. Repeated calls do nothing more.
    InitAppResources();
    m_pVersion->setObjectName(QStringLiteral("static1297"));
    m_pBuild->setObjectName(QStringLiteral("static1299"));
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/qdvr/icon.png")).pixmap(48, 48));

    // The label is the language's; the digits always follow it the same way.
    DvrTime modified;
    // When the file time cannot be read the digits stay empty, and the label shows just its text
    // and a trailing space.
    QString digits = ExecutableModifiedTime(modified) ? FromUtf8(BuildNumberDigits(modified)) : QString();
    m_pBuild->setText(ControlText(1299) + QLatin1Char(' ') + digits);
    m_pVersion->setText(ControlText(1297));

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ControlText(1), QDialogButtonBox::AcceptRole)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAboutDlg::accept);
    auto* grid = new QGridLayout(this);
    // The icon spans both text rows, and the button row below spans both columns.
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(m_pVersion, 0, 1);
    grid->addWidget(m_pBuild, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    // Wide enough that the title bar shows the whole caption beside its buttons.
    setMinimumWidth(std::max(kMinWidth, fontMetrics().horizontalAdvance(windowTitle()) + kTitleBarExtra));
}

QString CAboutDlg::VersionText() const {
    return m_pVersion->text();
}
QString CAboutDlg::BuildText() const {
    return m_pBuild->text();
}
