#pragma once
// The About box: program name, version and build number.
#include "uikit/DialogBase.h"

class QLabel;

class CAboutDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 100;
    static constexpr int kMinWidth = 320;
    static constexpr int kTitleBarExtra = 160;  // icon and the window buttons

    explicit CAboutDlg(QWidget* parent = nullptr);

    QString VersionText() const;
    QString BuildText() const;

private:
    QLabel* m_pVersion;
    QLabel* m_pBuild;
};
