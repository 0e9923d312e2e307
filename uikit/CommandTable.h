#pragma once
// The window's commands by id (platform/CommandIds.h): one QAction per
// command, shared by the menu and the toolbar, and one place that decides
// whether it is enabled, checked and what it reads: its update function,
// run for the commands of a popup when it opens and for every command
// before a toolbar pass (UpdateAll).
#include <QObject>
#include <QString>
#include <functional>
#include <map>

class QAction;
class QMenu;

// What an update function may set; what it leaves alone stays as it was.
struct CCmdUI {
    int nId = 0;
    bool bEnabled = true;
    bool bCheckable = false;
    bool bChecked = false;
    bool bHasText = false;
    QString strText;

    void Enable(bool b) { bEnabled = b; }
    void SetCheck(bool b) {
        bCheckable = true;
        bChecked = b;
    }
    void SetText(const QString& s) {
        bHasText = true;
        strText = s;
    }
};

class CCommandTable : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(CCmdUI&)>;

    explicit CCommandTable(QObject* parent = nullptr);

    // The command's action, made on first use; the action carries the id as its data.
    QAction* Add(int id, const QString& text, Handler run, UpdateHandler update = {});
    QAction* Action(int id) const;

    // Applies the update function of id (none: enabled).
    void Update(int id);
    // Before a toolbar pass: every command.
    void UpdateAll();
    // The popup's commands are updated each time it opens.
    void WatchPopup(QMenu* popup);
    // Runs the command when its update function enables it; false otherwise.
    bool Execute(int id);

private:
    void UpdatePopup(QMenu* popup);

    struct Entry {
        QAction* pAction = nullptr;
        Handler run;
        UpdateHandler update;
    };
    std::map<int, Entry> m_Commands;
};
