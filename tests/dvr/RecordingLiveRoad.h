#pragma once
// The live road as the event tests see it: the steps noted, a site connect
// that can run a modal dialog, and remote playback recorded.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dvr/EventHandler.h"

struct CRecordingLiveRoad : IEventLiveRoad {
    std::vector<std::string> log;
    bool bConnects = true;  // what a site connect leaves IsConnected at
    bool bConnected = false;
    std::function<void()> onConnect;
    std::vector<std::pair<int, EventPlaybackTime>> playbacks;
    bool bPartition = false;

    void LeaveCurrentView() override { log.push_back("Leave"); }
    void RefreshLiveTree() override { log.push_back("Tree"); }
    void ConnectSiteLive(int s) override {
        log.push_back("Connect" + std::to_string(s));
        // A copy: the step may clear its own function.
        if (auto fn = onConnect) fn();
        bConnected = bConnects;
    }
    bool IsConnected() const override { return bConnected; }
    void WalkSiteItems(int s) override { log.push_back("Walk" + std::to_string(s)); }
    void PresetDivision() override { log.push_back("Preset"); }
    void ShowChannelAlone(int u, int c, bool) override {
        log.push_back("Alone" + std::to_string(u) + "/" + std::to_string(c));
    }
    void SetEventPartitionPlayback(bool b) override { bPartition = b; }
    void StopCurrentView() override { log.push_back("Stop"); }
    bool ConnectPlaybackUnit(int n, const EventPlaybackTime& t) override {
        playbacks.push_back({n, t});
        return true;
    }
    void MarkConnectedUnit(int n) override { log.push_back("Mark" + std::to_string(n)); }
};
