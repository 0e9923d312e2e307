#pragma once
// Printer Setup (template 430): copies and print size kept for the run, and
// the printer chosen through Page Setup. No Cancel button: the close box
// cancels. Values are taken only when all three are in range.
#include "uikit/DialogBase.h"

struct PrintSetup;
class QLineEdit;
class QPushButton;

class CPrinterSetupDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 430;
    CPrinterSetupDlg(PrintSetup& setup, QWidget* parent = nullptr);

    QLineEdit* Edit(int id) const;

public:
    void accept() override;

protected:
    bool OnInitDialog() override;

private:
    void OnPageSetup();
    // The edit's number in [lo, hi]; otherwise the range message, the focus on it, false.
    bool ReadRange(QLineEdit* edit, int lo, int hi, int& out);

    PrintSetup& m_Setup;
    QLineEdit* m_pPrinter;  // 1276
    QLineEdit* m_pCopies;   // 1002
    QLineEdit* m_pWidth;    // 1005
    QLineEdit* m_pHeight;   // 1006
};
