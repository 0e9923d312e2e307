#pragma once
// Remote playback commands of a simulated unit (unit.State<CSimSearchState>()):
// Basetime, ReConnect and Watchdog answer "ok", or "-4" while reconnect
// answers are left (-1: for ever); the base time asked for is kept.
#include <mutex>
#include <string>

class CSimSearchState {
public:
    void SetReconnectAnswers(int n) {
        std::lock_guard<std::mutex> lock(m_cs);
        m_nReconnects = n;
    }
    // "ok" or "-4" for the next command.
    std::string NextAnswer() {
        std::lock_guard<std::mutex> lock(m_cs);
        if (m_nReconnects == 0) return "ok";
        if (m_nReconnects > 0) --m_nReconnects;
        return "-4";
    }
    void SetBaseTime(std::string t) {
        std::lock_guard<std::mutex> lock(m_cs);
        m_strBaseTime = std::move(t);
    }
    std::string BaseTime() const {
        std::lock_guard<std::mutex> lock(m_cs);
        return m_strBaseTime;
    }

private:
    mutable std::mutex m_cs;
    int m_nReconnects = 0;
    std::string m_strBaseTime;
};
