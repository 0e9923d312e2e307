#pragma once
// What the video screen reads of the main dialog: the shared facts and the
// focus and selection from its state, the date order from the application,
// the live units from the live slots.
#include "app/MainDialogState.h"
#include "app/MyPellamApp.h"
#include "dvr/LiveSlots.h"
#include "video/ScreenOwner.h"

class CScreenFacts : public CScreenOwner, private CViewFactsLink {
public:
    CScreenFacts(CMainDialogState& state, const CMyPellamApp& app, const CLiveSlots& live)
        : CViewFactsLink(state), m_State(state), m_App(app), m_Live(live) {}

    int GetDateType() const override { return m_App.GetDateType(); }
    int GetChannelCapacity() const override { return m_State.GetChannelCapacity(); }
    int GetFocusUnit() const override { return m_State.m_nFocusUnit.load(); }
    int GetFocusChannel() const override { return m_State.m_nFocusChannel.load(); }
    void SetFocus(int nUnit, int nChannel) override {
        m_State.m_nFocusUnit.store(nUnit);
        m_State.m_nFocusChannel.store(nChannel);
    }
    void SetSelectedUnit(int nUnit) override { m_State.SetSelectedUnit(nUnit); }
    void SetSelectedChannel(int nChannel) override { m_State.SetSelectedChannel(nChannel); }
    int GetLiveUnitCount() const override { return m_Live.GetLiveUnitCount(); }
    LiveUnitView GetLiveUnit(int nUnit) const override { return m_Live.GetLiveUnit(nUnit); }

private:
    CMainDialogState& m_State;
    const CMyPellamApp& m_App;
    const CLiveSlots& m_Live;
};
