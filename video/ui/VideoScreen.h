#pragma once
// The channel-grid video screen: 1 to 64 cells under a 16-pixel date strip,
// kept in an off-screen picture that every drawing thread draws into under
// m_csScreen and that the window copies when it paints. Drawing threads only
// ask the window to repaint; the window itself is touched only on its own
// thread. Geometry and cell maps are CScreenLayout's.
#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "video/PictureScaler.h"
#include "video/ScreenLayout.h"
#include "video/ScreenOwner.h"
#include "video/ScreenTarget.h"
#include "video/ui/ScreenMutex.h"
#include "video/ui/ShadowTextCache.h"

class QPainter;

class CVideoScreen : public QWidget, public CScreenTarget {
    Q_OBJECT
public:
    explicit CVideoScreen(QWidget* pParent = nullptr);
    ~CVideoScreen() override;

    // Set-up (user-interface thread).
    void SetOwnerDialog(CScreenOwner* pOwner);
    // A fresh off-screen picture of the client size, black, with the logo
    // centred below the strip. Called after the layout and every resize.
    void InitMemoryDC(int bKeep);
    void SetDivision(int nCount, int bRedraw);
    int GetDivision() const override;
    static int CellsPerRow(int nCount) { return CScreenLayout::CellsPerRow(nCount); }
    CellRect GetCellRect(int nPerRow, int nRow, int nColumn) const;
    void SetImageFormat(int nModelCode, int bPal) override;
    void ClearScreen();
    void ClearFrameBuffers();
    void ResetSelection();
    int GetSelectedResult() const;
    void SetResultDivision(int nCount);
    int GetResultDivision() const;
    uint32_t* GetCellImage(int nChannel) override;
    uint32_t* GetDecodeBuffer() override;
    // The off-screen picture; hold ScreenLock() while reading it.
    const QImage& GetMemoryDC() const { return m_Image; }
    CScreenMutex& ScreenLock() const { return m_csScreen; }
    // A copy of the off-screen picture taken under the lock (print, save image).
    QImage CopyScreenImage() const;
    // The picture the loss cells and the idle screen show (bitmap 356).
    void SetLogo(const QImage& logo);

    // Cell maps.
    void InitScreen(int nSlot, int nStartChannel);
    int GetUnitScreenPosition(int nSlot, int nChannel) const override;
    void PlaceChannel(int nSlot, int nChannel, int nCell, int bApply);
    void InitPlaybackScreen(int nStartChannel);
    int GetScreenPosition(int nChannel) const override;
    uint16_t GetVisibleChannelMask() const override;
    void SwapScreenPosition(int nChannel, int nCell, int bApply);
    // The cell under a point of this window, by the grid's own rectangles
    // (-1 on the strip or outside): the one hit-test of drops and clicks.
    int CellAtPoint(int x, int y) const;
    // Mouse: the focus click (live focus moves to the clicked channel) and
    // the double click that shows a live channel alone (the window's).
    void OnLButtonDown(int x, int y);
    void OnLButtonDblClk(int x, int y);
    void SetShowSingleChannel(std::function<void(int nUnit, int nChannel)> fn) { m_fnShowSingle = std::move(fn); }

    // Drawing (any thread).
    void DrawLiveFrame(int nSlot, int nChannel, const RecordTime& time, int nStatus, const std::string& strUnitName,
                       int bDual, int bRight, const std::string& strTitle, const uint32_t* pPicture) override;
    void DrawStreamFrame(int nChannel, const RecordTime& time, int nStatus, int bDual, int bRight,
                         const std::string& strTitle, const uint32_t* pPicture) override;
    void DrawPlaybackFrame(int nChannel, const std::string& strTime, int nStatus, int bDual, int bRight,
                           const uint32_t* pPicture, const std::string& strTitle) override;
    void DrawLossCell(int nSlot, int nChannel, int nStatus, const std::string& strUnitName,
                      const std::string& strTitle) override;
    void DrawEmptyCell(int nChannel, int nStatus) override;
    void ClearCell(int nChannel) override;
    void DrawStreamDateBar(const std::string& strText, int bTextOnly) override;
    void DrawDateBar(const RecordTime& time);
    void DrawLocalFrame(int bDual, int bRight, const uint32_t* pPicture) override;
    void DrawThumbnail(int bDual, int bRight, int nIndex, const uint32_t* pPicture) override;
    void DrawMotionBlocks(int bDual, int bRight, int nIndex, int nBlockWidth, int nBlockHeight,
                          const uint8_t* pBlockMap) override;
    void DrawSelectionFrame(int nLeft, int nTop, int nRight, int nBottom, QColor colour);
    void DrawGridLines();
    void RefreshScreen();
    // Asks the window to show that part of the off-screen picture.
    void BlitRect(const QRect& rc);
    // The shortest time between two repaints asked for by drawing threads.
    static constexpr int kPaintCycleMs = 20;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

private:
    enum { FONT_DATE, FONT_TITLE, FONT_LABEL };
    // The rectangles one drawing operation asks the window to repaint.
    struct DirtyRects {
        QRect r[4];
        int n = 0;
        void Add(const QRect& rc) {
            if (n < 4)
                r[n++] = rc;
            else
                r[3] |= rc;
        }
    };

    // All below run with m_csScreen held.
    bool HasWindowLocked() const { return m_pOwner && !m_Image.isNull(); }
    void StretchPicture(const uint32_t* pPicture, const SourceRect& src, const QRect& dst);
    void DrawLogo(QPainter& p, const QRect& dst, bool bStretch);
    // The logo stretched over an inner cell, from a copy kept for the cell size.
    void DrawLogoCell(const QRect& inner);
    void FillLocked(const QRect& rc, QRgb colour);
    QRect DrawShadowText(int x, int y, int nFont, const std::string& strText, QRgb colour, bool bUtf8 = true,
                         const QRect* pSkip = nullptr);
    void DrawChannelTitle(int x, int y, int nChannel, const std::string& strTitle, int nFlag);
    void DrawStatusLabel(int x, int y, int nStatus);
    void DrawDateStrip(const std::string& strText, int x, QRgb fill, DirtyRects& dirty);
    void DrawGridLinesLocked(QPainter& p);
    void DrawSelectionFrameLocked(QPainter& p, int nLeft, int nTop, int nRight, int nBottom, QColor colour,
                                  DirtyRects& dirty);
    void FrameLocked(QPainter& p, int nLeft, int nTop, int nRight, int nBottom, QColor colour);
    QRect StripRect() const { return QRect(0, 0, m_Layout.ClientWidth(), DATE_STRIP_HEIGHT); }
    QRect StripFillRect() const { return QRect(1, 1, m_Layout.ClientWidth() - 2, 15); }
    static QRect ToQRect(const CellRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
    // A worker's rectangles wait in m_PendingUpdates for the window's thread;
    // true when that thread must be told (once until it has taken them).
    bool DeferUpdatesLocked(const DirtyRects& dirty);

    // Without the lock: asks for the repaints (directly on the window's
    // thread, else by one queued call when bPost).
    void RequestUpdates(const DirtyRects& dirty, bool bPost);
    void PostUpdates(const DirtyRects& dirty);
    void ShowPendingUpdates();

    CScreenOwner* m_pOwner = nullptr;
    mutable CScreenMutex m_csScreen;
    CScreenLayout m_Layout;
    QImage m_Image;  // the off-screen picture
    QImage m_PaintCopy;  // what the window paints, copied from it (window thread only)
    // Only cells of the grid drawn since the last refresh: the window may copy
    // the picture row by row of cells.
    bool m_bCellsOnly = true;
    std::vector<uint32_t> m_DecodeBuffer;
    std::vector<std::vector<uint32_t>> m_CellImages;
    CPictureScaler m_Scaler;
    CShadowTextCache m_Texts;
    // What the strip's fill rectangle shows since it was last filled; lets
    // an unchanged date skip the fill (valid false: anything may be there).
    struct StripState {
        bool bValid = false;
        QRgb fill = 0;
        int x = 0;
        std::string text;
    } m_Strip;
    std::vector<QRect> m_PendingUpdates;
    bool m_bUpdatePosted = false;
    // Workers' repaints are shown at most once per paint cycle, as one
    // update of what they drew meanwhile (window thread only).
    QElapsedTimer m_LastShown;
    QTimer m_ShowTimer;
    std::function<void(int, int)> m_fnShowSingle;
    QImage m_Logo;
    QImage m_LogoCell;  // m_Logo stretched over the last inner cell size
    qint64 m_nLogoCellKey = 0;
    QFont m_DateFont;
    QFont m_TitleFont;
    QFont m_LabelFont;
    int m_nSelectedResult = -1;
    int m_nResultDivision = 16;
    RecordTime m_LastDate;
};
