#pragma once
// One still picture per channel before the remote setup opens: a worker
// fetches each channel's live field over one connection, decodes it with the
// unit's own model code and keeps the picture for the motion area editor.
// The wait for the worker is bounded; a worker that overruns it is stopped
// through the HTTP layer's abort and joined, never left running.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/HttpClient.h"
#include "setup/RemoteSetupSession.h"
#include "setup/SetupUnit.h"

struct StreamFrameReply;

constexpr int IDS_STILLS_NO_SESSION = 41553;  // "Can not receive channel images."
constexpr int IDS_STILLS_NO_SERVER = 41565;   // "Can not connect to server."

// The pictures of one fetch: 704 x 281 values (0x00RRGGBB, bottom row first).
class CChannelStills {
public:
    static constexpr size_t kValues = 704 * 281;
    // Null for a channel without a picture.
    const uint8_t* Picture(int channel) const;
    void Store(int channel, const uint32_t* picture);
    void Clear();

private:
    mutable std::mutex m_cs;
    std::array<std::vector<uint32_t>, 16> m_Pictures;
};

// What a channel's reply headers say about its field.
struct ChannelStillPlan {
    bool refused = false;  // "RetString: 5": the whole fetch ends
    bool skip = false;     // no picture to take (video loss, no header, length out of range)
    bool dual = false;     // two half pictures side by side
    bool partner = false;  // this channel is the right half
    bool pal = false;      // the field's standard flag for the decoder
    int status = 0;
};
ChannelStillPlan PlanChannelStill(const StreamFrameReply& reply, int channel);
// A decoded picture into a channel's buffer; a dual field's half is stretched
// to the whole width (margin 16 for NTSC, 20 for PAL).
void CopyChannelStill(const uint32_t* decoded, bool dual, bool partner, bool ntsc, uint32_t* out);

class CChannelImageFetch : public IChannelStillFetch {
public:
    struct Hooks {
        std::function<void(bool)> setRenderPaused;  // the render and live threads leave the decoder alone
        std::function<void(int)> showMessage;       // 41553 / 41565
        std::function<bool()> isNtsc;
    };
    CChannelImageFetch(const ISetupUnitTree& units, CChannelStills& stills, Hooks hooks);
    ~CChannelImageFetch() override;

    void FetchChannelImages(int site, int unit) override;

    // Bounds of the wait and of each request (shorter in tests).
    std::chrono::milliseconds m_Wait{30000};
    int m_nReceiveTimeoutMs = 4000;
    // 0 every channel tried, 1 no connection or the unit refused; -1 overran the wait.
    int LastResult() const { return m_nLastResult; }
    // The channels requested in the last fetch.
    std::vector<int> RequestedChannels() const;

    // The worker's body: the channels of the model, one request each.
    int ChannelImageThread(const SetupUnitView& unit, bool ntsc, CHttpClient& http, const std::atomic<bool>& stop);

private:
    const ISetupUnitTree& m_Units;
    CChannelStills& m_Stills;
    Hooks m_Hooks;
    int m_nLastResult = 0;
    mutable std::mutex m_csRequested;
    std::vector<int> m_Requested;
};
