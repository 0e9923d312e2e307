#pragma once
// Watch Port Setting Dialog (template 454): the port units report events to.
#include "uikit/DialogBase.h"

class QLineEdit;

class CWatchPortDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 454;
    explicit CWatchPortDlg(QWidget* parent = nullptr);

    int m_nPort = 5151;

    QLineEdit* Edit() const { return m_pEdit; }

public:
    void accept() override;

protected:
    bool OnInitDialog() override;

private:
    void OnChangePort();

    QLineEdit* m_pEdit;
    bool m_bFiltering = false;
};
