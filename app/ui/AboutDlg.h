#pragma once
// The About box: program name, version and build number.
#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 100;

    explicit CAboutDlg(QWidget* parent = nullptr);

    QString VersionText() const;
    QString BuildText() const;

private:
    QLabel* m_pVersion;
    QLabel* m_pBuild;
};
