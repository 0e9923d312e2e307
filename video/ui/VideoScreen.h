#pragma once
// The channel-grid video screen: 1 to 64 cells under a 16-pixel date strip,
// kept in an off-screen picture that every drawing thread draws into under
// m_csScreen and that the window copies when it paints. Drawing threads only
// ask the window to repaint; the window itself is touched only on its own
// thread. Geometry and cell maps are CScreenLayout's.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "video/ScreenLayout.h"
#include "video/ScreenOwner.h"
#include "video/ScreenTarget.h"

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
    std::mutex& ScreenLock() const { return m_csScreen; }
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

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    // All below run with m_csScreen held.
    bool HasWindowLocked() const { return m_pOwner && !m_Image.isNull(); }
    void StretchPicture(const uint32_t* pPicture, const SourceRect& src, const QRect& dst);
    void DrawLogo(QPainter& p, const QRect& dst, bool bStretch);
    void FillInnerBlack(QPainter& p, const CellRect& inner);
    void DrawShadowText(QPainter& p, int x, int y, const QString& text, const QFont& font, QColor colour);
    void DrawChannelTitle(QPainter& p, int x, int y, int nChannel, const std::string& strTitle, int nFlag);
    void DrawStatusLabel(QPainter& p, int x, int y, int nStatus);
    void DrawDateStrip(QPainter& p, const std::string& strText, int x, QColor fill);
    void DrawGridLinesLocked(QPainter& p);
    void DrawSelectionFrameLocked(QPainter& p, int nLeft, int nTop, int nRight, int nBottom, QColor colour,
                                  std::vector<QRect>& dirty);
    void FrameLocked(QPainter& p, int nLeft, int nTop, int nRight, int nBottom, QColor colour);
    QRect StripRect() const { return QRect(0, 0, m_Layout.ClientWidth(), DATE_STRIP_HEIGHT); }
    static QRect ToQRect(const CellRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
    // Queues a repaint of the rectangles collected by the drawing operation.
    void PostUpdates(const std::vector<QRect>& rects);

    CScreenOwner* m_pOwner = nullptr;
    mutable std::mutex m_csScreen;
    CScreenLayout m_Layout;
    QImage m_Image;  // the off-screen picture
    std::vector<uint32_t> m_DecodeBuffer;
    std::vector<std::vector<uint32_t>> m_CellImages;
    std::vector<int> m_XMap;                          // scratch of StretchPicture
    std::unordered_map<QString, QImage> m_TextCache;  // shadowed texts by font, colour and text
    QImage m_Logo;
    QFont m_DateFont;
    QFont m_TitleFont;
    QFont m_LabelFont;
    int m_nSelectedResult = -1;
    int m_nResultDivision = 16;
    RecordTime m_LastDate;
};
