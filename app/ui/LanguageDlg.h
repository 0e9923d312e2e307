#pragma once
// The Language dialog: picks the interface language, stored in "User Set"/
// "Language". Mode 1 at start-up, mode 0 from the Language command (the
// choice then takes effect at the next start).
#include <QDialog>

class CMyPellamApp;
class QComboBox;

class CLanguageDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 425;
    static constexpr int IDC_LANGUAGE = 1456;

    CLanguageDlg(int nMode, CMyPellamApp& app, QWidget* parent = nullptr);

    QComboBox* Combo() const { return m_pCombo; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent*) override;

private:
    bool OnInitDialog();

    CMyPellamApp& m_App;
    int m_nMode;
    QComboBox* m_pCombo;
    bool m_bInitDone = false;
};
