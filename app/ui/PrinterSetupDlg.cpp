/*
 * Edits a PrintSetup owned by the caller, through a reference. OnInitDialog copies the settings
 * into the edits and accept copies the three numbers back after ReadRange has passed them all.
 * OnPageSetup writes the printer choice at once, so closing the dialog without OK drops the
 * numbers but keeps a printer already confirmed there.
 */
#include "app/ui/PrinterSetupDlg.h"

#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include "app/ui/ImageCommands.h"
#include "uikit/MessageBox.h"

CPrinterSetupDlg::CPrinterSetupDlg(PrintSetup& setup, QWidget* parent)
    : CDialogBase(IDD, parent),
      m_Setup(setup),
      m_pPrinter(new QLineEdit(this)),
      m_pCopies(new QLineEdit(this)),
      m_pWidth(new QLineEdit(this)),
      m_pHeight(new QLineEdit(this)) {
    m_pPrinter->setObjectName(QStringLiteral("edit1276"));
    // Display only: the name changes through Page Setup, not by typing.
    m_pPrinter->setEnabled(false);
    m_pCopies->setObjectName(QStringLiteral("edit1002"));
    m_pWidth->setObjectName(QStringLiteral("edit1005"));
    m_pHeight->setObjectName(QStringLiteral("edit1006"));
    auto* grid = new QGridLayout(this);
    // Lays out one line of the grid; a negative unitIndex means no unit label. The text indexes
    // run on across the rows, so the width takes 2 with its unit 3, and the height 4 and 5.
    auto row = [&](int r, int labelIndex, QLineEdit* edit, int unitIndex) {
        auto* label = new QLabel(StaticText(labelIndex), this);
        label->setBuddy(edit);
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
        if (unitIndex >= 0) grid->addWidget(new QLabel(StaticText(unitIndex), this), r, 2);
        if (edit != m_pPrinter) {
            edit->setAlignment(Qt::AlignRight);
            // Digits only; the range is checked on OK, with its message.
            edit->setValidator(new QIntValidator(0, 99999, edit));
        }
    };
    row(0, 0, m_pPrinter, -1);
    row(1, 1, m_pCopies, -1);
    row(2, 2, m_pWidth, 3);
    row(3, 4, m_pHeight, 5);
    auto* pageSetup = new QPushButton(ControlText(1008), this);
    pageSetup->setObjectName(QStringLiteral("button1008"));
    // Buttons in a dialog are auto-default, so without this Enter would open Page Setup when the
    // focus is here, instead of pressing OK.
    pageSetup->setAutoDefault(false);
    auto* ok = new QPushButton(ControlText(1), this);
    ok->setObjectName(QStringLiteral("button1"));
    ok->setDefault(true);
    grid->addWidget(pageSetup, 4, 0);
    grid->addWidget(ok, 4, 1, 1, 2, Qt::AlignRight);
    connect(pageSetup, &QPushButton::clicked, this, [this] { OnPageSetup(); });
    connect(ok, &QPushButton::clicked, this, &CPrinterSetupDlg::accept);
    setMinimumWidth(DluX(200));
}

QLineEdit* CPrinterSetupDlg::Edit(int id) const {
    switch (id) {
        case 1276: return m_pPrinter;
        case 1002: return m_pCopies;
        case 1005: return m_pWidth;
        case 1006: return m_pHeight;
        default: return nullptr;
    }
}

bool CPrinterSetupDlg::OnInitDialog() {
    // The system's default printer is only shown, not stored in m_Setup.
    m_pPrinter->setText(m_Setup.bSaved && !m_Setup.strPrinter.isEmpty() ? m_Setup.strPrinter
                                                                         : QPrinterInfo::defaultPrinterName());
    m_pCopies->setText(QString::number(m_Setup.nCopies));
    m_pWidth->setText(QString::number(m_Setup.nWidth));
    m_pHeight->setText(QString::number(m_Setup.nHeight));
    return true;
}

void CPrinterSetupDlg::OnPageSetup() {
    QPrinter printer;
    if (m_Setup.bSaved && !m_Setup.strPrinter.isEmpty()) printer.setPrinterName(m_Setup.strPrinter);
    QPageSetupDialog dlg(&printer, this);
    if (dlg.exec() != QDialog::Accepted) return;
    m_Setup.strPrinter = printer.printerName();
    m_Setup.bSaved = true;
    // Only the field is cut to 32 characters; m_Setup keeps the full name, which the next Page
    // Setup needs to select the printer.
    m_pPrinter->setText(m_Setup.strPrinter.left(32));
}

bool CPrinterSetupDlg::ReadRange(QLineEdit* edit, int lo, int hi, int& out) {
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    // out is written only on success. Empty text fails toInt and so gets the same message as a
    // number out of range.
    if (ok && v >= lo && v <= hi) {
        out = v;
        return true;
    }
    ShowMessageBox(this, FormatText(IDS_INTEGER_RANGE, lo, hi), MessageIcon::Exclamation);
    edit->setFocus();
    edit->selectAll();
    return false;
}

void CPrinterSetupDlg::accept() {
    int copies = 0, width = 0, height = 0;
    // The chain stops at the first bad field, so only one message appears: with 25 copies the
    // width is not looked at. The locals keep m_Setup untouched until all three have passed.
    if (!ReadRange(m_pCopies, 1, 20, copies) || !ReadRange(m_pWidth, 100, 10000, width) ||
        !ReadRange(m_pHeight, 100, 10000, height))
        return;
    m_Setup.nCopies = copies;
    m_Setup.nWidth = width;
    m_Setup.nHeight = height;
    QDialog::accept();
}
