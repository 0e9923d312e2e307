#pragma once
// Message boxes of the program. Tests replace the handler, so that no modal
// box waits for a click that never comes.
#include <QString>
#include <functional>

#include "platform/MessageIcon.h"

class QWidget;

// Shows a modal message box with the program's caption.
void ShowMessageBox(QWidget* parent, const QString& text, MessageIcon icon = MessageIcon::Exclamation);

// Replaces (or, with an empty function, restores) what ShowMessageBox does.
void SetMessageBoxHandler(std::function<void(const QString&, MessageIcon)> handler);
