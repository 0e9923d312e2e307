#pragma once
// The render thread: takes (slot, channel) entries from the frame queue,
// decodes that channel's newest field and draws it into its screen cell.
// One exists while a live or remote-playback stream is open; the main dialog
// owns it and starts and stops it from the user-interface thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ViewFacts.h"
#include "platform/WorkerThread.h"
#include "video/FrameQueue.h"
#include "video/RenderSource.h"
#include "video/ScreenTarget.h"

class CWaveletCodec;

// What the render thread reads of the main dialog, besides the shared
// IViewFacts (connected flag = the thread's run flag, render pause, view
// mode, window, playback model code and view mask).
class CRenderHost : public virtual IViewFacts {
public:
    virtual ~CRenderHost() = default;

    virtual void ClearConnected() = 0;  // m_bConnected = 0 (the stop)

    // Called with m_csFrameQueue held: the stream client of a slot (0..15), or nullptr.
    virtual CRenderSource* GetStreamSlot(int nSlot) const = 0;

    // Called after the locks are released.
    virtual uint16_t GetLiveViewMask(int nSlot) const = 0;  // view mask of unit nSlot of site m_nLiveSite
    virtual int GetVideoStandard() const = 0;               // m_nVideoStandard (remote playback unit)
};

// Decodes one field into pOut (WAVELET_OUTPUT_VALUES values, output mode 1)
// and returns the decoder's result (1 = picture written). Called without the
// frame queue's lock, on the render thread's own copy of the field; it takes
// the codec lock itself, just around the decode.
using FieldDecoder = std::function<int(const uint8_t* pField, int nBytes, uint32_t* pOut, int bPal, int nModelCode)>;

// The shared decoder behind the codec lock (CodecMutex()).
FieldDecoder MakeCodecDecoder(CWaveletCodec& codec);

class CCodecThread {
public:
    CCodecThread(CRenderHost& host, FrameQueue& queue, CScreenTarget& screen, FieldDecoder decode);
    ~CCodecThread();
    CCodecThread(const CCodecThread&) = delete;
    CCodecThread& operator=(const CCodecThread&) = delete;

    // Resets the frame queue and starts CodecThreadProc. Callers set
    // m_bConnected first and start only when no render thread exists.
    // Returns 1 started, 0 failed.
    int StartCodecThread();
    // Clears m_bConnected and stops the thread with the stop routine (it sees
    // the flag within one 5 ms sleep). The caller also resets the channel
    // capacity to 16. Safe when no thread exists.
    void KillCodecThread();
    // A render thread exists (m_hCodecThread != 0).
    bool HasThread() const { return m_Thread.Joinable(); }

    // The thread body.
    static void CodecThreadProc(CCodecThread* pThis);

    // Decodes and draws one taken entry (one pass of the loop after Take).
    // Returns the number of cells drawn (0, 1 or 2).
    int RenderEntry(const FrameEntry& entry);

    // Totals since construction (read by tests and the benchmark).
    uint64_t FieldsDecoded() const { return m_nDecoded.load(); }
    uint64_t CellsDrawn() const { return m_nDrawn.load(); }

private:
    // Sleeps 5 ms; false when a stop was asked.
    bool Sleep5();
    bool ShouldEnd() const;

    CRenderHost& m_Host;
    FrameQueue& m_Queue;
    CScreenTarget& m_Screen;
    FieldDecoder m_Decode;
    CWorkerThread m_Thread;
    // The render thread's own decode buffer: no other decoder writes into it.
    std::vector<uint32_t> m_DecodeBuffer;
    // The field being decoded, copied out of the client's channel buffer.
    std::vector<uint8_t> m_FieldCopy;
    std::atomic<uint64_t> m_nDecoded{0};
    std::atomic<uint64_t> m_nDrawn{0};
};
