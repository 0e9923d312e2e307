/*
 * Shows the program's message boxes through one shared handler slot: a function set there receives
 * text and icon in place of the modal Qt box.
 */
#include "app/ui/MessageBox.h"

#include <QMessageBox>

#include "app/ui/UiText.h"

namespace {
std::function<void(const QString&, MessageIcon)>& Handler() {
    // Created on first use, so a handler can be set even during static initialisation.
    static std::function<void(const QString&, MessageIcon)> s_Handler;
    return s_Handler;
}
}  // namespace

void SetMessageBoxHandler(std::function<void(const QString&, MessageIcon)> handler) {
    Handler() = std::move(handler);
}

void ShowMessageBox(QWidget* parent, const QString& text, MessageIcon icon) {
    if (Handler()) {
        Handler()(text, icon);
        return;
    }
    // Icons other than Information and Question show as a warning, which includes the default
    // Exclamation.
    QMessageBox::Icon qi = icon == MessageIcon::Information ? QMessageBox::Information
                           : icon == MessageIcon::Question  ? QMessageBox::Question
                                                            : QMessageBox::Warning;
    QMessageBox box(qi, DialogCaption(102), text, QMessageBox::Ok, parent);
    box.exec();
}
