#pragma once
// "Log View": the unit's event log from a date and filter, paged 16 records
// at a time, saved disk by disk into text files, or closed with an event to
// play back from.
#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <string>

#include "setup/LogViewModel.h"
#include "setup/LogViewSession.h"
#include "uikit/DialogBase.h"

class CLogViewDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 283;

    CLogViewDlg(ISetupOwner& owner, int site, int unit, const std::string& unitName, int dateType,
                QWidget* parent = nullptr);

    void OnFilter(int id);
    void OnLogSearch();
    void OnLogPrevious();
    void OnLogNext();
    void OnPlayback();
    void OnLogSave();
    void OnTimer();

    QTreeWidget* List() { return m_pList; }
    QDateEdit* StartDate() { return m_pDate; }
    CLogViewModel& Log() { return m_Log; }
    const LogViewChoice& Choice() const { return m_Choice; }
    // The folder Log Save writes into ("Full Path" of "User Set").
    std::string m_strFolder;
    // The save-file dialog when a file exists and is not to be replaced; tests replace it.
    std::function<std::string(const std::string& proposed)> m_AskSavePath;

protected:
    bool OnInitDialog() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ShowRows();
    void EnableLogButtons(bool on);
    int FilterBits() const;
    CLogViewModel m_Log;
    std::string m_strUnitName;
    LogViewChoice m_Choice;
    QTreeWidget* m_pList;     // 1243
    QDateEdit* m_pDate;       // 1023
    QCheckBox* m_pFilter[4];  // 1232 All, 1234 Disk, 1233 Sensor/Motion, 1235 Other
    QPushButton* m_pSave;     // 1259
    QPushButton* m_pPlayback; // 1039
    QPushButton* m_pPrev;     // 1245
    QPushButton* m_pSearch;   // 1244
    QPushButton* m_pNext;     // 1246
    QTimer m_KeepAlive;
};

// The dialog runner of the Log View session: a CLogViewDlg over parent.
CLogViewSession::DialogRunner MakeLogViewRunner(QWidget* parent, std::function<int()> dateType,
                                                std::function<std::string()> folder);
