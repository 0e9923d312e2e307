#pragma once
// The facts of the main dialog that the screen, the render thread, the stream
// clients and the playback engine all read. Their interfaces derive from this
// one (virtually), so that each fact has one answer: the main dialog's state
// implements it, and the objects that serve those interfaces pass it on
// through CViewFactsLink. Every call reads single values (atomics) and may be
// made from any thread, with the screen lock or the frame lock held.
#include <cstdint>

#include "platform/PlayState.h"
#include "platform/ViewMode.h"

class IViewFacts {
public:
    virtual ~IViewFacts() = default;
    virtual bool HasMainWindow() const = 0;      // the main window exists
    virtual ViewMode GetViewMode() const = 0;    // m_nViewMode
    virtual PlayState GetPlayState() const = 0;  // m_nPlayState
    virtual bool IsConnected() const = 0;        // m_bConnected: a stream is open; the render thread's run flag
    virtual bool IsFetchingImages() const = 0;   // m_bFetchingImages: the still fetch runs, live work pauses
    virtual uint16_t GetViewMask() const = 0;    // m_wViewMask (remote playback)
    virtual int GetModelCode() const = 0;        // m_nModelCode (unit or recording in view)
};

// Serves IViewFacts from another object (the main dialog's state).
class CViewFactsLink : public virtual IViewFacts {
public:
    explicit CViewFactsLink(const IViewFacts& facts) : m_Facts(facts) {}
    bool HasMainWindow() const final { return m_Facts.HasMainWindow(); }
    ViewMode GetViewMode() const final { return m_Facts.GetViewMode(); }
    PlayState GetPlayState() const final { return m_Facts.GetPlayState(); }
    bool IsConnected() const final { return m_Facts.IsConnected(); }
    bool IsFetchingImages() const final { return m_Facts.IsFetchingImages(); }
    uint16_t GetViewMask() const final { return m_Facts.GetViewMask(); }
    int GetModelCode() const final { return m_Facts.GetModelCode(); }

private:
    const IViewFacts& m_Facts;
};
