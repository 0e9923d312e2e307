#pragma once
// The program's one way to show a message box: the program's caption, the
// active modal window as parent (else the given window, else the main
// window), and button texts from the string table. Tests replace the
// handler, so that no modal box waits for a click that never comes.
#include <QString>
#include <functional>
#include <memory>

#include "platform/MessageIcon.h"

class QMessageBox;
class QWidget;

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

// Results, as the system's message boxes number them.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a modal message box and returns the button chosen (IDOK when the
// handler took the message).
int ShowMessageBox(QWidget* parent, const QString& text, MessageIcon icon = MessageIcon::Exclamation,
                   MessageButtons buttons = MessageButtons::Ok);

// The box ShowMessageBox runs, not yet shown.
std::unique_ptr<QMessageBox> CreateMessageBox(QWidget* parent, const QString& text, MessageIcon icon,
                                              MessageButtons buttons = MessageButtons::Ok);

// The window a box for `given` is shown over.
QWidget* MessageBoxParent(QWidget* given);

// The window boxes fall back to when neither a modal window nor a parent is known.
void SetMessageBoxMainWindow(QWidget* mainWindow);

// Replaces (or, with an empty function, restores) what ShowMessageBox does.
void SetMessageBoxHandler(std::function<void(const QString&, MessageIcon)> handler);
