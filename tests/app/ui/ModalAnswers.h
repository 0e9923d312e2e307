#pragma once
// Answers the modal windows of a window test as they come up, in order; each
// answer closes its window (or leaves it to the code under test).
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <chrono>
#include <functional>
#include <thread>

class CModalAnswers : public QObject {
public:
    using Answer = std::function<void(QWidget*)>;
    CModalAnswers() {
        m_Timer.setInterval(10);
        QObject::connect(&m_Timer, &QTimer::timeout, this, [this] {
            QWidget* w = QApplication::activeModalWidget();
            // A window on the stack may take the address of the one before: mark each.
            if (!w || w->property("answered").toBool() || m_Answers.empty()) return;
            w->setProperty("answered", true);
            Answer a = std::move(m_Answers.front());
            m_Answers.pop_front();
            a(w);
        });
        m_Timer.start();
    }
    void Then(Answer a) { m_Answers.push_back(std::move(a)); }
    bool Done() const { return m_Answers.empty(); }

private:
    QTimer m_Timer;
    std::deque<Answer> m_Answers;
};

// Picks a file in a file dialog and accepts it. The dialog lists its folder on
// a thread of its own and takes no name before it has (seen on a loaded
// machine): the pick is tried again for a while, and a dialog that never
// closes is rejected, so no test waits for ever. False when it was rejected.
inline bool AcceptFileDialog(QFileDialog* fd, const QString& folder, const QString& name) {
    // Going to the folder again would start its listing over.
    fd->setDirectory(folder);
    for (int i = 0; i < 200 && fd->isVisible(); ++i) {
        fd->selectFile(name);
        // Typed, the name counts whether or not the listing has it yet.
        if (auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(name);
        static_cast<QDialog*>(fd)->accept();
        if (!fd->isVisible()) return true;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (!fd->isVisible()) return true;
    static_cast<QDialog*>(fd)->reject();
    return false;
}
