#pragma once
// The motion search's side of the video screen: what the search jobs draw
// (result grid, thumbnails, changed blocks) mapped onto CVideoScreen, and the
// mouse on the screen while a search can be set up or its results picked:
// a rubber band drawn on the paused channel becomes a search area, a click on
// a thumbnail selects it and shows its time, a double click plays it. Other
// clicks go on to the screen's own handlers.
#include <QObject>
#include <QPoint>
#include <atomic>
#include <functional>
#include <string>

#include "recorded/MotionSearch.h"
#include "recorded/SearchScreen.h"

class CVideoScreen;
class QRubberBand;

class CSearchScreenAdapter : public QObject, public ISearchScreen {
public:
    struct Rules {
        // CanSelectSearchArea: a band may be drawn now.
        std::function<bool()> canDrawArea;
        // A thumbnail may be selected or played now.
        std::function<bool()> canPickResult;
        // The hits shown: their count and time text.
        std::function<int()> hitCount;
        std::function<std::string(int)> hitTime;
        std::function<void(const MotionArea&)> addArea;
        std::function<void(int)> playHit;
    };

    CSearchScreenAdapter(CVideoScreen& screen, Rules rules);
    ~CSearchScreenAdapter() override;

    // ISearchScreen (any thread)
    bool HasWindow() const override { return m_bWindow.load(); }
    void GetClientSize(int& width, int& height) const override;
    void SetResultCells(int cells) override;
    void SetDivision(int cells, bool redraw) override;
    int GetDivision() const override;
    void ClearScreen() override;
    void RefreshScreen() override;
    void ResetSelection() override;
    uint32_t* GetScratchPicture() override;
    void DrawThumbnail(bool divided, bool right, int cell) override;
    void DrawMotionBlocks(bool divided, bool right, int cell, int blockW, int blockH, const uint8_t* map, int blocksX,
                          int blocksY) override;

    // The thumbnail under a screen point, by the result grid's own cells; -1 for none.
    int ResultCellAt(int x, int y) const;
    int SelectedResult() const { return m_nSelected.load(); }
    // Frames the search areas (single-cell view only).
    void DrawSearchAreas(const std::vector<MotionArea>& areas);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectResult(int cell);
    void FrameResult(int cell, bool selected);

    CVideoScreen* m_pScreen;
    Rules m_Rules;
    std::atomic<bool> m_bWindow{true};
    std::atomic<int> m_nWidth{0}, m_nHeight{0};
    std::atomic<int> m_nResultCells{16};
    std::atomic<int> m_nSelected{-1};
    QRubberBand* m_pBand = nullptr;
    QPoint m_ptBandStart;
    bool m_bTracking = false;
};
