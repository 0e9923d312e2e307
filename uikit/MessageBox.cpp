/*
 * Builds message boxes from the string table and translates Qt's result into the ID constants.
 * ShowMessageBox first offers the text to a replaceable handler; without one it creates a box,
 * runs it modally and destroys it on return. The handler and the fallback window are kept in
 * function-local statics, set through the two setters.
 */
#include "uikit/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "uikit/UiText.h"

namespace {
constexpr uint32_t kMainDialogTemplate = 102;

std::function<void(const QString&, MessageIcon)>& Handler() {
    static std::function<void(const QString&, MessageIcon)> s_Handler;
    return s_Handler;
}

// QPointer turns null when the window is destroyed, so a later box gets no parent instead of a
// dangling one.
QPointer<QWidget>& MainWindow() {
    static QPointer<QWidget> s_pMain;
    return s_pMain;
}
}  // namespace

void SetMessageBoxHandler(std::function<void(const QString&, MessageIcon)> handler) {
    Handler() = std::move(handler);
}

void SetMessageBoxMainWindow(QWidget* mainWindow) {
    MainWindow() = mainWindow;
}

QWidget* MessageBoxParent(QWidget* given) {
    // The modal window wins even over the given parent, so that the new box opens above the window
    // that currently blocks input.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
    if (given) return given;
    return MainWindow().data();
}

std::unique_ptr<QMessageBox> CreateMessageBox(QWidget* parent, const QString& text, MessageIcon icon,
                                              MessageButtons buttons) {
    QMessageBox::Icon qi = icon == MessageIcon::Information ? QMessageBox::Information
                           : icon == MessageIcon::Question  ? QMessageBox::Question
                           : icon == MessageIcon::Stop      ? QMessageBox::Critical
                                                            : QMessageBox::Warning;
    // Texts may come from files with Windows line ends.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    auto box = std::make_unique<QMessageBox>(qi, DialogCaption(kMainDialogTemplate), shown, QMessageBox::NoButton,
                                             MessageBoxParent(parent));
    // Keeps Qt from reading markup in the text, so a message with angle brackets is shown as
    // written.
    box->setTextFormat(Qt::PlainText);
    // Adding standard buttons keeps their codes, which ShowMessageBox switches on; just the label
    // is replaced.
    auto add = [&](QMessageBox::StandardButton b, uint32_t textId) { box->addButton(b)->setText(LoadText(textId)); };
    switch (buttons) {
        case MessageButtons::Ok: add(QMessageBox::Ok, IDS_BUTTON_OK); break;
        case MessageButtons::OkCancel:
            add(QMessageBox::Ok, IDS_BUTTON_OK);
            add(QMessageBox::Cancel, IDS_BUTTON_CANCEL);
            break;
        case MessageButtons::YesNoCancel:
        case MessageButtons::YesNo:
            add(QMessageBox::Yes, IDS_BUTTON_YES);
            add(QMessageBox::No, IDS_BUTTON_NO);
            if (buttons == MessageButtons::YesNoCancel) add(QMessageBox::Cancel, IDS_BUTTON_CANCEL);
            break;
    }
    return box;
}

int ShowMessageBox(QWidget* parent, const QString& text, MessageIcon icon, MessageButtons buttons) {
    if (Handler()) {
        Handler()(text, icon);
        // The handler returns nothing, so the answer is the affirmative one: YesNo gives IDYES,
        // OkCancel gives IDOK.
        return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? IDYES : IDOK;
    }
    std::unique_ptr<QMessageBox> box = CreateMessageBox(parent, text, icon, buttons);
    switch (box->exec()) {
        case QMessageBox::Ok: return IDOK;
        case QMessageBox::Yes: return IDYES;
        case QMessageBox::No: return IDNO;
        // Covers Cancel and whatever other value exec returns.
        default: return IDCANCEL;
    }
}
