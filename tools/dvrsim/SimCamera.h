#pragma once
// The camera-control commands a simulated unit received, in order
// (unit.State<CSimCameraLog>()).
#include <mutex>
#include <string>
#include <vector>

class CSimCameraLog {
public:
    std::vector<std::string> Commands() const;
    void Add(const std::string& command);

private:
    mutable std::mutex m_cs;
    std::vector<std::string> m_Commands;
};
