#pragma once
// Remote playback commands of a simulated unit (unit.State<CSimSearchState>()):
// Basetime, ReConnect and Watchdog answer "ok", or "-4" while reconnect
// answers are left (-1: for ever); the base time asked for is kept.
#include <mutex>

class CSimUnit;
class CSimConnection;
struct SimRequest;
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

// Where the unit's playback stands: the time of the next field (from the
// base time, a second further every 16 fields) and the channel sent last.
struct CSimPlaybackState {
    std::mutex cs;
    long long nFields = 0;
    int nLastChannel = -1;
};

// Serves one playback field ("Channel<mask>Direct<d>Accel<n>" with bit 16 of
// the mask and not bit 17; the download handler owns the prefix).
void SimServePlaybackField(CSimUnit& unit, const SimRequest& req, CSimConnection& conn);
