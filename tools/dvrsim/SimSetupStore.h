#pragma once
// The unit's side of the setup CGI: the setup blocks it holds per code, the
// session state, a transcript of every frame, and faults per code. Handlers
// and tests reach it through CSimUnit::State<CSimSetupStore>().
#include <cstdint>
#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CSimUnit;

enum class SimSetupFault {
    None,
    EmptyReply,   // headers without "RetString:"
    NoOk,         // "RetString: NG"
    Stall,        // the reply comes after 2500 ms, past the client's 2 s time-out
    BadChecksum,  // a Get frame whose checksum is off by one
};

struct SimSetupFrame {
    std::string strKind;    // "Connect", "Get", "Set", "Close"
    std::string strData;    // as the query carried it, after "Get:" / "Set:"
    int nCode = -1;         // the command byte of a Get or Set, -1 otherwise
    bool bAuthorized = false;
    std::string strReply;   // the RetString value sent, empty when none
};

class CSimSetupStore {
public:
    // Fault keys besides the command codes 0..255.
    static constexpr int kConnect = 0x100;
    static constexpr int kClose = 0x101;

    // Fills the blocks for the unit's model on first use. Config keys:
    // "setup.<code in hex> = <hex bytes>" replaces a block's data,
    // "setup.fault.<code in hex> = empty | nook | stall | badsum" sets a fault.
    void EnsureLoaded(const CSimUnit& unit);

    std::optional<std::vector<uint8_t>> Block(uint8_t code) const;
    void SetBlock(uint8_t code, std::vector<uint8_t> data);

    // What a Get answers: the block, except for 0x6F (the recipient chosen
    // by the last Set of 0x6F) and 0x94 (the next state of a started backup).
    std::optional<std::vector<uint8_t>> Answer(uint8_t code);
    // A Set of a block: most replace it; 0x16, 0x17, 0x20 and 0x21 change
    // one channel's or output's part, 0x6C changes its first three bytes,
    // 0x6F selects a recipient, 0x78 writes one, 0x6E drops recipients past
    // its count, 0x98 after a 0x93 starts the backup.
    void ApplySet(uint8_t code, std::vector<uint8_t> data);

    // Mail recipients: use flag, 8 name bytes, address bytes.
    std::vector<std::vector<uint8_t>> MailUsers() const;
    // The 0x94 answers (status, percent) of the next backup, in turn; the
    // last one repeats.
    void SetBackupScript(std::vector<std::pair<uint8_t, uint8_t>> states);
    int BackupsStarted() const;

    // A fault for a code (or kConnect, kClose); count: how many requests it
    // hits (-1: all of them).
    void SetFault(int key, SimSetupFault fault, int count = -1);
    void ClearFaults();
    SimSetupFault TakeFault(int key);

    // The event log: per disk id, records of 8 bytes (year - 1900, month,
    // day, hour, minute, second, code, parameter), oldest first. By default
    // disk 0 holds 65 records and disk 1 holds 20.
    void SetEventLog(std::map<uint8_t, std::vector<std::array<uint8_t, 8>>> log);
    std::map<uint8_t, std::vector<std::array<uint8_t, 8>>> EventLog() const;

    bool SessionOpen() const;
    void SetSessionOpen(bool open);

    void Record(SimSetupFrame frame);
    std::vector<SimSetupFrame> Transcript() const;
    void ClearTranscript();

    // Default data length of each block a unit of this model answers.
    static std::map<uint8_t, size_t> DefaultLengths(int model);

private:
    mutable std::mutex m_cs;
    bool m_bLoaded = false;
    bool m_bOpen = false;
    std::map<uint8_t, std::vector<uint8_t>> m_blocks;
    struct Fault {
        SimSetupFault kind;
        int count;
    };
    std::map<int, Fault> m_faults;
    std::vector<SimSetupFrame> m_transcript;
    int m_nModel = 0;
    std::vector<std::vector<uint8_t>> m_mailUsers;
    size_t m_nMailSelect = 0;
    bool m_bBackupJob = false;
    int m_nBackupsStarted = 0;
    std::vector<std::pair<uint8_t, uint8_t>> m_backupScript{{60, 0}, {0, 40}, {0, 90}, {50, 0}};
    size_t m_nBackupStep = 0;
    bool m_bBackupRunning = false;
    std::map<uint8_t, std::vector<std::array<uint8_t, 8>>> m_eventLog;
    size_t m_nLogPos = 0;     // first record of the current page (disk 0)
    bool m_bLogSearched = false;
    uint8_t m_nLogDisk = 0;
    uint32_t m_nLogBlock = 0;
    std::optional<std::vector<uint8_t>> LogAnswer(uint8_t code);
    void LogSet(uint8_t code, const std::vector<uint8_t>& data);
};
