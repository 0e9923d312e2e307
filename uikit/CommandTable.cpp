/*
 * Keeps one action per command id and sets its state by running the command's update function on a
 * fresh CCmdUI, then copying the result to the action. Menu clicks and Execute both end in the
 * action's triggered signal, which runs the stored handler.
 */
#include "uikit/CommandTable.h"

#include <QAction>
#include <QMenu>

CCommandTable::CCommandTable(QObject* parent) : QObject(parent) {}

QAction* CCommandTable::Add(int id, const QString& text, Handler run, UpdateHandler update) {
    Entry& e = m_Commands[id];
    if (!e.pAction) {
        e.pAction = new QAction(text, this);
        e.pAction->setData(id);
        // Captures the id and looks the handler up at each trigger, so a later Add can replace the
        // handler without a second connection.
        connect(e.pAction, &QAction::triggered, this, [this, id] {
            auto it = m_Commands.find(id);
            if (it != m_Commands.end() && it->second.run) it->second.run();
        });
    } else {
        e.pAction->setText(text);
    }
    e.run = std::move(run);
    e.update = std::move(update);
    // Comes after both functions are stored, so the action starts in the state the new update
    // function gives.
    Update(id);
    return e.pAction;
}

QAction* CCommandTable::Action(int id) const {
    auto it = m_Commands.find(id);
    return it == m_Commands.end() ? nullptr : it->second.pAction;
}

void CCommandTable::Update(int id) {
    auto it = m_Commands.find(id);
    if (it == m_Commands.end()) return;
    Entry& e = it->second;
    CCmdUI ui;
    ui.nId = id;
    ui.bEnabled = true;
    ui.bChecked = e.pAction->isChecked();
    if (e.update) e.update(ui);
    e.pAction->setEnabled(ui.bEnabled);
    if (ui.bCheckable) {
        // Must precede setChecked, which Qt ignores on an action that is not checkable.
        e.pAction->setCheckable(true);
        e.pAction->setChecked(ui.bChecked);
    }
    if (ui.bHasText) e.pAction->setText(ui.strText);
}

void CCommandTable::UpdateAll() {
    for (auto& [id, e] : m_Commands) Update(id);
}

void CCommandTable::UpdatePopup(QMenu* popup) {
    // Compares the action itself as well, since a foreign action in the popup may carry a number
    // that matches a command id.
    for (QAction* a : popup->actions())
        if (a->data().isValid() && Action(a->data().toInt()) == a) Update(a->data().toInt());
}

void CCommandTable::WatchPopup(QMenu* popup) {
    if (!popup) return;
    connect(popup, &QMenu::aboutToShow, this, [this, popup] { UpdatePopup(popup); });
}

bool CCommandTable::Execute(int id) {
    Update(id);
    QAction* a = Action(id);
    if (!a || !a->isEnabled()) return false;
    a->trigger();
    return true;
}
