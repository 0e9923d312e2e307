#pragma once
// Date Display Setup (template 407): the order in which dates are shown.
#include "uikit/DialogBase.h"

class QRadioButton;

class CDateDisplayDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 407;
    explicit CDateDisplayDlg(QWidget* parent = nullptr);

    int m_nDateType = 0;

    QRadioButton* Radio(int id) const;

protected:
    bool OnInitDialog() override;

private:
    QRadioButton* m_pRadio[3] = {};
};
