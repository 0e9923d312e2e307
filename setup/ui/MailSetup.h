#pragma once
// "Mail Notification": the mail server, the events that send a mail, the
// schedule and the recipients (double click adds or changes one, Delete
// removes the selected one after asking).
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>
#include <functional>

#include "setup/MailSetupModel.h"
#include "setup/ui/SetupPage.h"

class CMailAddressDlg;

class CMailSetup : public CSetupPage {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 448;

    explicit CMailSetup(QWidget* parent = nullptr);
    CSetupPageModel& Model() override { return m_Model; }
    CMailSetupModel& Mail() { return m_Model; }
    QTreeWidget* List() { return m_pList; }

    // Double click in the list (an empty place: a new recipient).
    void OnDblclkList();
    // Delete key with a row selected.
    void OnUserListKeyDown();
    // Runs the address dialog; tests replace it.
    std::function<bool(CMailAddressDlg&)> m_RunAddressDlg;

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void ShowList();
    void ShowEvents();
    CMailSetupModel m_Model;
    QCheckBox* m_pEnable;       // 1373
    QLineEdit* m_pServer;       // 1374
    QSpinBox* m_pPort;          // 1375 with 1376
    QTreeWidget* m_pList;       // 1261
    QCheckBox* m_pEvents[8];    // 1377 1378 1267 1380 1290 1382 1383 1384
    QSpinBox* m_pHour[3];       // 1381, 1389, 1393
    QComboBox* m_pMinute[3];    // 1421, 1422, 1423
    QCheckBox* m_pEveryTime;    // 1379
    QCheckBox* m_pEveryEvents;  // 1385
    QSpinBox* m_pEventCount;    // 1397 with 1403
    bool m_bFilling = false;
};
