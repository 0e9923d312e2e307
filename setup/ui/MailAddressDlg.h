#pragma once
// "Input E-mail address": a recipient's name and address for the mail page.
#include <QLineEdit>
#include <string>

#include "uikit/DialogBase.h"

class CMailAddressDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 411;

    explicit CMailAddressDlg(QWidget* parent = nullptr);

    std::string m_strName;
    std::string m_strAddress;
    int m_nUse = 1;

    QLineEdit* NameEdit() { return m_pName; }
    QLineEdit* AddressEdit() { return m_pAddress; }
    void OnOK();

protected:
    bool OnInitDialog() override;

private:
    QLineEdit* m_pName;     // 1412
    QLineEdit* m_pAddress;  // 1413
};
