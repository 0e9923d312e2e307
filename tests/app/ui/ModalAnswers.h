#pragma once
// Answers the modal windows of a window test as they come up, in order; each
// answer closes its window (or leaves it to the code under test).
#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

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
