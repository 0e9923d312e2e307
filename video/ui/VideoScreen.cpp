/*
 * Keeps the whole screen as one picture, m_Image, which draw calls from worker threads or the
 * window's own thread change under m_csScreen. A draw call finds its cell through m_Layout, scales
 * the picture in, adds texts and collects the touched rectangles. DeferUpdatesLocked queues these
 * while the lock is still held, and RequestUpdates asks for the repaint after it is released.
 * ShowPendingUpdates limits how often that happens, and paintEvent copies the parts to show and
 * paints from the copy. The lock is not recursive, so methods ending in Locked expect it held and
 * the others must be called without it.
 */
#include "video/ui/VideoScreen.h"

#include <QMouseEvent>

#include "video/ScreenMouse.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <algorithm>
#include <cstring>

#include "uikit/UiText.h"
#include "video/ChannelStatus.h"
#include "video/ScreenText.h"
#include "video/WaveletCodec.h"

namespace {

const QColor kStripColour(0, 160, 230);
const QColor kStreamMessageColour(230, 0, 0);
const QColor kFocusColour(0, 0, 255);
const QColor kMotionBlockColour(200, 0, 0);

// Sizes are in pixels, not points, so the texts keep their height at every screen resolution and
// fit the fixed pixel offsets used to place them.
QFont MakeFont(const char* family, int nPixels, int nWeight, bool bUnderline) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(nPixels);
    f.setWeight(static_cast<QFont::Weight>(nWeight));
    f.setUnderline(bUnderline);
    f.setItalic(false);
    f.setStrikeOut(false);
    return f;
}

// The program's logo when no bitmap was given: dark with the product name.
QImage DefaultLogo() {
    QImage img(160, 90, QImage::Format_RGB32);
    img.fill(QColor(24, 24, 32));
    QPainter p(&img);
    p.setPen(QColor(90, 110, 140));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(18);
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("Quelt DVR"));
    return img;
}

}  // namespace

CVideoScreen::CVideoScreen(QWidget* pParent)
    : QWidget(pParent),
      m_DecodeBuffer(WAVELET_OUTPUT_VALUES, 0),
      m_CellImages(16, std::vector<uint32_t>(WAVELET_OUTPUT_VALUES, 0)),
      m_Logo(DefaultLogo()),
      m_DateFont(MakeFont("Arial", 19, 700, false)),
      m_TitleFont(MakeFont("Tahoma", 14, 600, true)),
      m_LabelFont(MakeFont("Tahoma", 12, 400, false)) {
    // paintEvent covers each rectangle it is asked for, so Qt need not erase the background first,
    // which would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_ShowTimer.setSingleShot(true);
    connect(&m_ShowTimer, &QTimer::timeout, this, [this] { ShowPendingUpdates(); });
    // Painted, so no text of its own for the accessibility interface.
    setAccessibleName(LoadText(IDS_VIDEO_SCREEN_NAME));
}

CVideoScreen::~CVideoScreen() = default;

void CVideoScreen::SetOwnerDialog(CScreenOwner* pOwner) {
    std::lock_guard<CScreenMutex> lock(m_csScreen);
    m_pOwner = pOwner;
}

// A null image brings the default logo back. The new image has another cacheKey, which makes
// DrawLogoCell rebuild its stretched copy.
void CVideoScreen::SetLogo(const QImage& logo) {
    std::lock_guard<CScreenMutex> lock(m_csScreen);
    m_Logo = logo.isNull() ? DefaultLogo() : logo.convertToFormat(QImage::Format_RGB32);
}

// Starts a new black picture of the widget's size, so everything drawn before is lost. The picture
// and the layout's client size change in one hold of the lock; otherwise a worker could compute
// cells for one size and draw them into the other.
void CVideoScreen::InitMemoryDC(int /*bKeep*/) {
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        // A widget without an area still gets one pixel, so m_Image is not null after this.
        const QSize size = this->size().expandedTo(QSize(1, 1));
        m_Image = QImage(size, QImage::Format_RGB32);
        m_Image.fill(Qt::black);
        m_Strip.bValid = false;
        m_Layout.SetClientSize(size.width(), size.height());
        QPainter p(&m_Image);
        const QRect below(0, DATE_STRIP_HEIGHT, size.width(), m_Layout.CellAreaHeight());
        DrawLogo(p, below, false);
    }
    update();
}

void CVideoScreen::resizeEvent(QResizeEvent* pEvent) {
    QWidget::resizeEvent(pEvent);
    bool bSame;
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        bSame = !m_Image.isNull() && m_Image.size() == size();
    }
    // A hidden widget gets its resize late (on show or grab): keep what was drawn.
    if (!bSame) InitMemoryDC(0);
}

void CVideoScreen::paintEvent(QPaintEvent* pEvent) {
    // Only the copy of the parts to show holds the screen lock, into a picture
    // kept for it (a fresh one would be allocated and faulted in while the
    // lock is held); the render thread draws on while the window paints them.
    // The copy goes one row of cells at a time, each under its own short hold
    // that fits between two of the render thread's cells; a cell is drawn
    // whole under the lock and lies in one row, so no copy shows half of one.
    const QRegion region = pEvent->region();
    std::vector<int> bands;  // top edges of the rows, then the bottom
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        if (!m_Image.isNull()) {
            if (m_PaintCopy.size() != m_Image.size()) m_PaintCopy = QImage(m_Image.size(), m_Image.format());
            // Pictures over the whole area or another grid go in one piece.
            const int n = m_bCellsOnly ? std::max(1, m_Layout.GetCellsPerRow()) : 1;
            bands.push_back(0);
            // Index row * n is the first cell of a row. With three cells per row the edges are 0,
            // two pixels above rows 1 and 2, and the picture's height, which makes three bands.
            for (int row = 1; row < n; ++row) bands.push_back(m_Layout.GetCellRectOfIndex(row * n).top - 2);
            bands.push_back(m_Image.height());
        }
    }
    for (size_t i = 0; i + 1 < bands.size(); ++i) {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        if (m_Image.size() != m_PaintCopy.size()) {
            bands.clear();  // resized meanwhile: the resize repaints it all
            break;
        }
        const QRect band(0, bands[i], m_Image.width(), bands[i + 1] - bands[i]);
        for (const QRect& rcIn : region) {
            const QRect rc = rcIn.intersected(band);
            if (rc.isEmpty()) continue;
            // Both pictures have four bytes per pixel and the same size, so the same offsets serve
            // source and target.
            const size_t nBytes = static_cast<size_t>(rc.width()) * 4;
            for (int y = rc.top(); y <= rc.bottom(); ++y)
                std::memcpy(m_PaintCopy.scanLine(y) + rc.left() * 4, m_Image.constScanLine(y) + rc.left() * 4, nBytes);
        }
    }
    // The lock is free from here on: only the private copy is painted. Empty bands mean there is
    // no usable copy, and the region is painted black.
    QPainter p(this);
    for (const QRect& rc : region) {
        if (!bands.empty())
            p.drawImage(rc, m_PaintCopy, rc);
        else
            p.fillRect(rc, Qt::black);
    }
}

// Queues rectangles drawn by a worker and returns true if the caller has to post the call that
// shows them. The first worker gets true; later ones get false and just add to the list until
// ShowPendingUpdates takes it. On the window's own thread nothing is queued, since RequestUpdates
// calls update() directly there.
bool CVideoScreen::DeferUpdatesLocked(const DirtyRects& dirty) {
    if (!dirty.n || QThread::currentThread() == thread()) return false;
    for (int i = 0; i < dirty.n; ++i) {
        const QRect& rc = dirty.r[i];
        // A cell drawn again before the window got to it is asked for once.
        const bool bKnown = std::any_of(m_PendingUpdates.begin(), m_PendingUpdates.end(),
                                        [&](const QRect& p) { return p.contains(rc); });
        if (!bKnown) m_PendingUpdates.push_back(rc);
    }
    // Beyond 96 entries the list shrinks to one bounding rectangle. That may repaint more than
    // needed, but keeps the search above short.
    if (m_PendingUpdates.size() > 96) {
        QRect all;
        for (const QRect& rc : m_PendingUpdates) all |= rc;
        m_PendingUpdates.assign(1, all);
    }
    if (m_bUpdatePosted) return false;
    m_bUpdatePosted = true;
    return true;
}

// Runs after the lock is released. Widgets may only be touched from their own thread, so a worker
// posts a queued call instead of calling update().
void CVideoScreen::RequestUpdates(const DirtyRects& dirty, bool bPost) {
    if (QThread::currentThread() == thread()) {
        for (int i = 0; i < dirty.n; ++i) update(dirty.r[i]);
    } else if (bPost) {
        // One queued call takes whatever the workers have drawn by then.
        QMetaObject::invokeMethod(
            this, [this] { ShowPendingUpdates(); }, Qt::QueuedConnection);
    }
}

// For callers that do not hold the lock; from inside a locked section this would deadlock.
void CVideoScreen::PostUpdates(const DirtyRects& dirty) {
    bool bPost;
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        bPost = DeferUpdatesLocked(dirty);
    }
    RequestUpdates(dirty, bPost);
}

void CVideoScreen::ShowPendingUpdates() {
    // Repainting every drawn cell at once would copy the picture far more
    // often than anyone can see it, and each copy holds the render thread.
    if (m_LastShown.isValid() && m_LastShown.elapsed() < kPaintCycleMs) {
        // The rectangles stay queued until the timer fires. m_bUpdatePosted stays set meanwhile,
        // so workers keep adding to the list without posting more calls.
        if (!m_ShowTimer.isActive()) m_ShowTimer.start(static_cast<int>(kPaintCycleMs - m_LastShown.elapsed()));
        return;
    }
    QRegion region;
    {
        // The list and the flag are reset in the same hold. A rectangle added right after it finds
        // the flag clear and posts a new call, so none is left waiting.
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        for (const QRect& rc : m_PendingUpdates) region += rc;
        m_PendingUpdates.clear();
        m_bUpdatePosted = false;
    }
    m_LastShown.start();
    if (!region.isEmpty()) update(region);
}

void CVideoScreen::BlitRect(const QRect& rc) {
    DirtyRects dirty;
    dirty.Add(rc);
    PostUpdates(dirty);
}

QImage CVideoScreen::CopyScreenImage() const {
    std::lock_guard<CScreenMutex> lock(m_csScreen);
    // A deep copy, so later drawing does not change the caller's image.
    return m_Image.copy();
}

void CVideoScreen::SetDivision(int nCount, int bRedraw) {
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        m_Layout.SetDivision(nCount);
    }
    // RefreshScreen takes the lock itself, so the hold above must have ended.
    if (bRedraw) RefreshScreen();
}

int CVideoScreen::GetDivision() const {
    std::lock_guard<CScreenMutex> lock(m_csScreen);
    return m_Layout.GetDivision();
}

CellRect CVideoScreen::GetCellRect(int nPerRow, int nRow, int nColumn) const {
    std::lock_guard<CScreenMutex> lock(m_csScreen);
    return m_Layout.GetCellRect(nPerRow, nRow, nColumn);
}

void CVideoScreen::SetImageFormat(int nModelCode, int bPal) {
    std::lock_guard<CScreenMutex> lock(m_csScreen);
    m_Layout.SetImageFormat(nModelCode, bPal);
}

void CVideoScreen::ClearScreen() {
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        if (m_Image.isNull()) return;
        m_Image.fill(Qt::black);
        // The strip was wiped too. If it still counted as valid, the next date with the same text
        // would skip the fill and stay on black.
        m_Strip.bValid = false;
    }
    BlitRect(rect());
}

void CVideoScreen::ClearFrameBuffers() {
    std::lock_guard<CScreenMutex> lock(m_csScreen);
    // Only the contents are zeroed. The sizes stay, and with them the pointers given out by
    // GetCellImage.
    for (auto& buf : m_CellImages) std::fill(buf.begin(), buf.end(), 0u);
}

void CVideoScreen::ResetSelection() {
    std::lock_guard<CScreenMutex> lock(m_csScreen);
    m_nSelectedResult = -1;
}

int CVideoScreen::GetSelectedResult() const {
    std::lock_guard<CScreenMutex> lock(m_csScreen);
    return m_nSelectedResult;
}

void CVideoScreen::SetResultDivision(int nCount) {
    std::lock_guard<CScreenMutex> lock(m_csScreen);
    m_nResultDivision = nCount;
}

int CVideoScreen::GetResultDivision() const {
    std::lock_guard<CScreenMutex> lock(m_csScreen);
    return m_nResultDivision;
}

uint32_t* CVideoScreen::GetCellImage(int nChannel) {
    // An unknown channel gives null, and the draw calls take a null picture to mean the shared
    // decode buffer.
    if (nChannel < 0 || nChannel >= 16) return nullptr;
    return m_CellImages[nChannel].data();
}

// The draw calls read this buffer when they get no picture. It is a single one, so a frame decoded
// here has to be drawn before the next is decoded.
uint32_t* CVideoScreen::GetDecodeBuffer() {
    return m_DecodeBuffer.data();
}

// ---- cell maps ----

void CVideoScreen::InitScreen(int nSlot, int nStartChannel) {
    std::lock_guard<CScreenMutex> lock(m_csScreen);
    if (m_pOwner) m_Layout.InitScreen(*m_pOwner, nSlot, nStartChannel);
}

int CVideoScreen::GetUnitScreenPosition(int nSlot, int nChannel) const {
    std::lock_guard<CScreenMutex> lock(m_csScreen);
    return m_Layout.GetUnitScreenPosition(nSlot, nChannel);
}

void CVideoScreen::PlaceChannel(int nSlot, int nChannel, int nCell, int bApply) {
    std::lock_guard<CScreenMutex> lock(m_csScreen);
    if (m_pOwner) m_Layout.PlaceChannel(*m_pOwner, nSlot, nChannel, nCell, bApply);
}

void CVideoScreen::InitPlaybackScreen(int nStartChannel) {
    std::lock_guard<CScreenMutex> lock(m_csScreen);
    // Without an owner the layout is still set up, with model code 0.
    m_Layout.InitPlaybackScreen(nStartChannel, m_pOwner ? m_pOwner->GetModelCode() : 0);
}

int CVideoScreen::GetScreenPosition(int nChannel) const {
    std::lock_guard<CScreenMutex> lock(m_csScreen);
    // The draw calls treat a negative position as a channel that is not on the screen and draw
    // nothing.
    if (!m_pOwner) return -1;
    return m_Layout.GetScreenPosition(*m_pOwner, nChannel);
}

uint16_t CVideoScreen::GetVisibleChannelMask() const {
    std::lock_guard<CScreenMutex> lock(m_csScreen);
    return m_Layout.GetVisibleChannelMask();
}

void CVideoScreen::SwapScreenPosition(int nChannel, int nCell, int bApply) {
    std::lock_guard<CScreenMutex> lock(m_csScreen);
    if (m_pOwner) m_Layout.SwapScreenPosition(*m_pOwner, nChannel, nCell, bApply);
}

// ---- drawing helpers (lock held) ----

void CVideoScreen::StretchPicture(const uint32_t* pPicture, const SourceRect& src, const QRect& dst) {
    // Scales a decoded picture into dst of the screen picture. The source has to hold ImageWidth
    // times ImageHeight pixels of the current format without padding between rows, as the stride
    // equals the width.
    if (!pPicture || m_Image.isNull()) return;
    ScalePicture pic;
    pic.pBits = pPicture;
    pic.nWidth = m_Layout.ImageWidth();
    pic.nHeight = m_Layout.ImageHeight();
    pic.nStride = pic.nWidth;
    pic.bBottomUp = true;  // the decoder writes the lowest row first
    ScaleTarget target;
    target.pBits = reinterpret_cast<uint32_t*>(m_Image.bits());
    target.nWidth = m_Image.width();
    target.nHeight = m_Image.height();
    // The stride counts pixels, while bytesPerLine counts bytes.
    target.nStride = static_cast<int>(m_Image.bytesPerLine() / 4);
    m_Scaler.Scale(pic, src, target, dst.x(), dst.y(), dst.width(), dst.height());
}

void CVideoScreen::DrawLogo(QPainter& p, const QRect& dst, bool bStretch) {
    if (m_Logo.isNull() || dst.isEmpty()) return;
    if (bStretch) {
        p.drawImage(dst, m_Logo);
    } else {
        // The logo keeps its own size here and is only centred, so one larger than dst reaches
        // past its edges.
        QRect r(QPoint(0, 0), m_Logo.size());
        r.moveCenter(dst.center());
        p.drawImage(r.topLeft(), m_Logo);
    }
}

void CVideoScreen::DrawLogoCell(const QRect& inner) {
    if (inner.isEmpty()) return;
    // The stretched logo is reused while the cell size and the logo stay the same. The scaling
    // then runs once per change, and each further cell costs a plain row copy.
    if (m_LogoCell.size() != inner.size() || m_nLogoCellKey != m_Logo.cacheKey()) {
        // The cell black with the logo stretched over it, drawn once per size.
        m_LogoCell = QImage(inner.size(), QImage::Format_RGB32);
        m_LogoCell.fill(Qt::black);
        QPainter p(&m_LogoCell);
        DrawLogo(p, m_LogoCell.rect(), true);
        p.end();
        m_nLogoCellKey = m_Logo.cacheKey();
    }
    const QRect rc = inner.intersected(m_Image.rect());
    if (rc.isEmpty()) return;
    const size_t nBytes = static_cast<size_t>(rc.width()) * 4;
    for (int y = rc.top(); y <= rc.bottom(); ++y) {
        // The source offset follows the clipping: if inner starts at x = -5, the copy begins at
        // column 0 of the screen and column 5 of the logo cell.
        const uint32_t* s =
            reinterpret_cast<const uint32_t*>(m_LogoCell.constScanLine(y - inner.top())) + (rc.left() - inner.left());
        std::memcpy(reinterpret_cast<uint32_t*>(m_Image.scanLine(y)) + rc.left(), s, nBytes);
    }
}

void CVideoScreen::FillLocked(const QRect& rcIn, QRgb colour) {
    const QRect rc = rcIn.intersected(m_Image.rect());
    if (rc.isEmpty()) return;
    // RGB32 expects its unused top byte to be 0xFF, so it is set whatever the colour carries.
    const uint32_t v = 0xFF000000u | colour;
    for (int y = rc.top(); y <= rc.bottom(); ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(m_Image.scanLine(y)) + rc.left(), rc.width(), v);
}

QRect CVideoScreen::DrawShadowText(int x, int y, int nFont, const std::string& strText, QRgb colour, bool bUtf8,
                                   const QRect* pSkip) {
    // Needs the lock, because the text cache and the picture are both shared between the drawing
    // threads. An empty text gives a null rectangle.
    if (strText.empty()) return QRect();
    // The same number picks the font and serves as the cache key, so each number must always stand
    // for the same font.
    const QFont& font = nFont == FONT_DATE ? m_DateFont : nFont == FONT_TITLE ? m_TitleFont : m_LabelFont;
    return CShadowTextCache::Blend(m_Image, x, y, m_Texts.Get(nFont, font, colour, strText, bUtf8), pSkip);
}

void CVideoScreen::DrawChannelTitle(int x, int y, int nChannel, const std::string& strTitle, int nFlag) {
    DrawShadowText(x, y, FONT_TITLE, ChannelTitleText(strTitle, nChannel, nFlag), qRgb(255, 255, 255));
}

void CVideoScreen::DrawStatusLabel(int x, int y, int nStatus) {
    const StatusLabel label = GetStatusLabel(nStatus);
    if (label.strText.empty()) return;
    DrawShadowText(x, y, FONT_LABEL, label.strText, qRgb(label.r, label.g, label.b), true);
}

void CVideoScreen::DrawDateStrip(const std::string& strText, int x, QRgb fill, DirtyRects& dirty) {
    const QRect fillRect = StripFillRect();
    // Text, position and fill colour together identify what the strip shows. Several cells drawn
    // within one second usually bring the same date, and then the fill is skipped. Code that
    // paints over the strip by other means has to clear bValid.
    const bool bSame = m_Strip.bValid && m_Strip.fill == fill && m_Strip.x == x && m_Strip.text == strText;
    if (bSame) {
        // The fill rectangle already shows this text on this fill: only the
        // parts of the text outside it are blended again.
        dirty.Add(DrawShadowText(x, 0, FONT_DATE, strText, qRgb(255, 255, 255), false, &fillRect));
        return;
    }
    // The old text has to be covered first, because blending a new one leaves the pixels between
    // its letters as they are.
    FillLocked(fillRect, fill);
    const QRect text = DrawShadowText(x, 0, FONT_DATE, strText, qRgb(255, 255, 255), false);
    m_Strip.bValid = true;
    m_Strip.fill = fill;
    m_Strip.x = x;
    m_Strip.text = strText;
    // The text can be wider than the strip's rectangle, so the area to repaint is the union of
    // both.
    dirty.Add(StripRect() | text);
}

void CVideoScreen::FrameLocked(QPainter& p, int l, int t, int r, int b, QColor colour) {
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    // The inclusive corner makes the rectangle r - l wide, and drawRect with a one-pixel pen then
    // puts the right and bottom lines at r and b themselves.
    p.drawRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)));
}

// ---- drawing operations ----

void CVideoScreen::DrawLiveFrame(int nSlot, int nChannel, const RecordTime& time, int nStatus,
                                 const std::string& strUnitName, int bDual, int bRight, const std::string& strTitle,
                                 const uint32_t* pPicture) {
    // Filled under the lock and read again after it, when RequestUpdates runs. An early return
    // leaves before anything is queued, so it asks for no repaint.
    DirtyRects dirty;
    bool bPost;
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        if (!HasWindowLocked()) return;
        const int nCell = m_Layout.GetUnitScreenPosition(nSlot, nChannel);
        // The channel is not in any visible cell at the moment, so its frame is dropped.
        if (nCell < 0) return;
        const CellRect cell = m_Layout.GetCellRectOfIndex(nCell);
        const QRect inner = ToQRect(CScreenLayout::Inner(cell));
        // A video-loss cell shows the logo over all of it, not the picture.
        if (!(nStatus & CHANNEL_VIDEO_LOSS))
            StretchPicture(pPicture ? pPicture : m_DecodeBuffer.data(), m_Layout.GetSourceRect(bDual, bRight), inner);
        // With several units on the screen only the one in focus sets the date; otherwise the
        // strip would jump between the units' clocks.
        if (nSlot == m_pOwner->GetFocusUnit()) {
            // Kept for DrawStreamDateBar, which puts this date before its message.
            m_LastDate = time;
            DrawDateStrip(FormatRecordDate(time, m_pOwner->GetDateType()), m_Layout.ClientWidth() / 2 - 85,
                          kStripColour.rgb(), dirty);
            if (nChannel == m_pOwner->GetFocusChannel()) {
                // This painter ends with the block, before the logo and the texts write to the
                // picture's pixels directly.
                QPainter p(&m_Image);
                DrawSelectionFrameLocked(p, cell.left, cell.top, cell.right, cell.bottom, kFocusColour, dirty);
            }
        }
        if (nStatus & CHANNEL_VIDEO_LOSS) DrawLogoCell(inner);
        // Texts come after the picture, the frame and the logo, so none of these covers them.
        DrawChannelTitle(cell.left + 8, cell.top + 1, nChannel, strTitle, 0);
        DrawShadowText(cell.left + 3, cell.bottom - 12, FONT_LABEL, strUnitName, qRgb(255, 255, 255));
        DrawStatusLabel(cell.left + 7, cell.top + 15, nStatus);
        dirty.Add(ToQRect(cell));
        // Queued in the same hold as the drawing, so a repaint taken from the list finds the cell
        // complete.
        bPost = DeferUpdatesLocked(dirty);
    }
    RequestUpdates(dirty, bPost);
}

void CVideoScreen::DrawStreamFrame(int nChannel, const RecordTime& time, int nStatus, int bDual, int bRight,
                                   const std::string& strTitle, const uint32_t* pPicture) {
    DirtyRects dirty;
    bool bPost;
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        if (!HasWindowLocked()) return;
        // The position depends on the channel and the owner's state, with no unit slot as in
        // DrawLiveFrame. Every frame that has a cell also sets the date strip here, whichever
        // channel has the focus.
        const int nCell = m_Layout.GetScreenPosition(*m_pOwner, nChannel);
        if (nCell < 0) return;
        const CellRect cell = m_Layout.GetCellRectOfIndex(nCell);
        m_LastDate = time;
        DrawDateStrip(FormatRecordDate(time, m_pOwner->GetDateType()), m_Layout.ClientWidth() / 2 - 85,
                      kStripColour.rgb(), dirty);
        StretchPicture(pPicture ? pPicture : m_DecodeBuffer.data(), m_Layout.GetSourceRect(bDual, bRight),
                       ToQRect(CScreenLayout::Inner(cell)));
        DrawChannelTitle(cell.left + 8, cell.top + 1, nChannel, strTitle, 0);
        DrawStatusLabel(cell.left + 7, cell.top + 15, nStatus);
        dirty.Add(ToQRect(cell));
        bPost = DeferUpdatesLocked(dirty);
    }
    RequestUpdates(dirty, bPost);
}

void CVideoScreen::DrawPlaybackFrame(int nChannel, const std::string& strTime, int nStatus, int bDual, int bRight,
                                     const uint32_t* pPicture, const std::string& strTitle) {
    DirtyRects dirty;
    bool bPost;
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        if (!HasWindowLocked() || !m_pOwner->HasMainWindow()) return;
        const PlayState nPlayState = m_pOwner->GetPlayState();
        // A frame that arrives after playback has stopped, or during a smart search, must not draw
        // over what the screen shows then.
        if (nPlayState == PLAY_STOPPED || nPlayState == PLAY_SMART_SEARCH) return;
        const int nCell = m_Layout.GetScreenPosition(*m_pOwner, nChannel);
        if (nCell < 0) return;
        const CellRect cell = m_Layout.GetCellRectOfIndex(nCell);
        // The time comes as text here, so m_LastDate keeps its value from the live or stream
        // frames.
        DrawDateStrip(ReorderTimeText(strTime, m_pOwner->GetDateType()), m_Layout.ClientWidth() / 2 - 85,
                      kStripColour.rgb(), dirty);
        StretchPicture(pPicture ? pPicture : m_DecodeBuffer.data(), m_Layout.GetSourceRect(bDual, bRight),
                       ToQRect(CScreenLayout::Inner(cell)));
        DrawChannelTitle(cell.left + 8, cell.top + 1, nChannel, strTitle, 0);
        // Playback shows a label only if one of the event bits is set, while the live and stream
        // cells always pass their status on.
        if (nStatus & CHANNEL_EVENT_BITS) DrawStatusLabel(cell.left + 7, cell.top + 15, nStatus);
        dirty.Add(ToQRect(cell));
        bPost = DeferUpdatesLocked(dirty);
    }
    RequestUpdates(dirty, bPost);
}

void CVideoScreen::DrawLossCell(int nSlot, int nChannel, int nStatus, const std::string& strUnitName,
                                const std::string& strTitle) {
    DirtyRects dirty;
    bool bPost;
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        if (!HasWindowLocked()) return;
        const int nCell = m_Layout.GetUnitScreenPosition(nSlot, nChannel);
        if (nCell < 0) return;
        const CellRect cell = m_Layout.GetCellRectOfIndex(nCell);
        DrawLogoCell(ToQRect(CScreenLayout::Inner(cell)));
        // The status goes into the title as well; the other draw calls pass 0 there. The date
        // strip stays untouched, since a lost channel brings no time.
        DrawChannelTitle(cell.left + 8, cell.top + 1, nChannel, strTitle, nStatus);
        DrawShadowText(cell.left + 3, cell.bottom - 12, FONT_LABEL, strUnitName, qRgb(255, 255, 255));
        DrawStatusLabel(cell.left + 7, cell.top + 15, nStatus);
        dirty.Add(ToQRect(cell));
        bPost = DeferUpdatesLocked(dirty);
    }
    RequestUpdates(dirty, bPost);
}

void CVideoScreen::DrawEmptyCell(int nChannel, int nStatus) {
    DirtyRects dirty;
    bool bPost;
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        if (!HasWindowLocked()) return;
        const int nCell = m_Layout.GetScreenPosition(*m_pOwner, nChannel);
        if (nCell < 0) return;
        const CellRect cell = m_Layout.GetCellRectOfIndex(nCell);
        // Covers the last picture of the channel, which would otherwise stay behind the new texts.
        FillLocked(ToQRect(CScreenLayout::Inner(cell)), qRgb(0, 0, 0));
        DrawChannelTitle(cell.left + 8, cell.top + 1, nChannel, std::string(), 0);
        DrawStatusLabel(cell.left + 7, cell.top + 15, nStatus);
        dirty.Add(ToQRect(cell));
        bPost = DeferUpdatesLocked(dirty);
    }
    RequestUpdates(dirty, bPost);
}

void CVideoScreen::ClearCell(int nChannel) {
    std::lock_guard<CScreenMutex> lock(m_csScreen);
    if (!HasWindowLocked()) return;
    const int nCell = m_Layout.GetScreenPosition(*m_pOwner, nChannel);
    if (nCell < 0) return;
    // No repaint is requested: the black cell appears with the next update that covers it.
    FillLocked(ToQRect(CScreenLayout::Inner(m_Layout.GetCellRectOfIndex(nCell))), qRgb(0, 0, 0));
}

void CVideoScreen::DrawDateBar(const RecordTime& time) {
    DirtyRects dirty;
    bool bPost;
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        if (!HasWindowLocked()) return;
        // Remembered even if the strip already shows this date, so that a later stream message
        // starts with it.
        m_LastDate = time;
        DrawDateStrip(FormatRecordDate(time, m_pOwner->GetDateType()), m_Layout.ClientWidth() / 2 - 85,
                      kStripColour.rgb(), dirty);
        bPost = DeferUpdatesLocked(dirty);
    }
    RequestUpdates(dirty, bPost);
}

void CVideoScreen::DrawStreamDateBar(const std::string& strText, int bTextOnly) {
    DirtyRects dirty;
    bool bPost;
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        if (!HasWindowLocked()) return;
        const std::string shown =
            bTextOnly ? strText : FormatRecordDate(m_LastDate, m_pOwner->GetDateType()) + " - " + strText;
        // The other colour and x position differ from those of the date, so changing between date
        // and message always refills the strip.
        DrawDateStrip(shown, m_Layout.ClientWidth() / 2 - 100, kStreamMessageColour.rgb(), dirty);
        bPost = DeferUpdatesLocked(dirty);
    }
    RequestUpdates(dirty, bPost);
}

void CVideoScreen::DrawLocalFrame(int bDual, int bRight, const uint32_t* pPicture) {
    DirtyRects dirty;
    bool bPost;
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        // This picture spans all rows of cells, so paintEvent has to copy it in one piece; row by
        // row, the window could show parts of two pictures. RefreshScreen sets the flag again.
        m_bCellsOnly = false;
        if (!HasWindowLocked()) return;
        // The cells' area: the date strip stays the strip's.
        const QRect area(0, DATE_STRIP_HEIGHT, m_Layout.ClientWidth(), m_Layout.CellAreaHeight());
        StretchPicture(pPicture ? pPicture : m_DecodeBuffer.data(), m_Layout.GetSourceRect(bDual, bRight), area);
        dirty.Add(area);
        bPost = DeferUpdatesLocked(dirty);
    }
    RequestUpdates(dirty, bPost);
}

void CVideoScreen::DrawThumbnail(int bDual, int bRight, int nIndex, const uint32_t* pPicture) {
    DirtyRects dirty;
    bool bPost;
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        m_bCellsOnly = false;
        if (!HasWindowLocked()) return;
        // Thumbnails use the result division, which is separate from the live division held by the
        // layout.
        const int n = CScreenLayout::CellsPerRow(m_nResultDivision);
        // With four cells per row, indexes 0 to 15 are valid; an unsupported division or another
        // index draws nothing.
        if (n <= 0 || nIndex < 0 || nIndex >= n * n) return;
        const CellRect cell = m_Layout.GetCellRectOfIndex(n, nIndex);
        const QRect rc = ToQRect(cell);
        StretchPicture(pPicture ? pPicture : m_DecodeBuffer.data(), m_Layout.GetSourceRect(bDual, bRight, false), rc);
        QPainter p(&m_Image);
        FrameLocked(p, cell.left, cell.top, cell.right, cell.bottom, Qt::white);
        dirty.Add(rc);
        bPost = DeferUpdatesLocked(dirty);
    }
    RequestUpdates(dirty, bPost);
}

void CVideoScreen::DrawMotionBlocks(int bDual, int bRight, int nIndex, int nBlockWidth, int nBlockHeight,
                                    const uint8_t* pBlockMap) {
    DirtyRects dirty;
    bool bPost;
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        m_bCellsOnly = false;
        if (!HasWindowLocked() || !pBlockMap || nBlockWidth <= 0 || nBlockHeight <= 0) return;
        const int n = CScreenLayout::CellsPerRow(m_nResultDivision);
        if (n <= 0 || nIndex < 0 || nIndex >= n * n) return;
        const CellRect cell = m_Layout.GetCellRectOfIndex(n, nIndex);
        const int w = m_Layout.ImageWidth();
        const int h = m_Layout.ImageHeight();
        // Source columns: 0..w, or the half w/2..w (right) or 0..w/2 (left).
        const int nSourceWidth = !bDual ? w : (bRight ? w - w / 2 : w / 2);
        // Only whole blocks count: 720 columns in blocks of 16 give 45, and a half picture of 360
        // gives 22 with 8 columns left over.
        const int nCols = nSourceWidth / nBlockWidth;
        const int nRows = h / nBlockHeight;
        if (nCols <= 0 || nRows <= 0) return;
        // Fractional sizes keep rounding errors from adding up. In a cell 100 pixels wide with 45
        // columns, block 44 starts at 97; a whole step of 2 would put it at 88.
        const double bw = static_cast<double>(cell.Width()) / nCols;
        const double bh = static_cast<double>(cell.Height()) / nRows;
        QPainter p(&m_Image);
        for (int i = 0; i < nRows; ++i) {
            for (int j = 0; j < nCols; ++j) {
                // The map holds one byte per block, row after row, nRows * nCols in all. Any value
                // but zero marks motion.
                if (!pBlockMap[i * nCols + j]) continue;
                const int l = static_cast<int>(j * bw + cell.left);
                const int t = static_cast<int>(i * bh + cell.top);
                FrameLocked(p, l, t, l + static_cast<int>(bw), t + static_cast<int>(bh), kMotionBlockColour);
            }
        }
        dirty.Add(ToQRect(cell));
        bPost = DeferUpdatesLocked(dirty);
    }
    RequestUpdates(dirty, bPost);
}

void CVideoScreen::DrawSelectionFrameLocked(QPainter& p, int l, int t, int r, int b, QColor colour,
                                            DirtyRects& dirty) {
    // The painter must be open on m_Image. Coordinates name the lines themselves, not an enclosed
    // area, and the pen reaches outside them.
    p.setBrush(Qt::NoBrush);
    // The top edge of a first-row cell is one pixel wide so it stays off the strip.
    const bool bFirstRow = t == DATE_STRIP_HEIGHT;
    p.setPen(QPen(colour, bFirstRow ? 1 : 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawLine(l - 1, t, r, t);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawLine(r, t, r, b);
    p.drawLine(r, b, l, b);
    p.drawLine(l, b, l, bFirstRow ? t : t - 1);
    // Two pixels more on every side take in the pen's width and its square caps, so no part of the
    // frame is left out of the repaint.
    const QRect rc(QPoint(l - 2, t - 2), QPoint(r + 2, b + 2));
    // A frame at the top may reach into the strip's fill.
    if (rc.intersects(StripFillRect())) m_Strip.bValid = false;
    dirty.Add(rc);
}

void CVideoScreen::DrawSelectionFrame(int l, int t, int r, int b, QColor colour) {
    DirtyRects dirty;
    bool bPost;
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        if (!HasWindowLocked()) return;
        QPainter p(&m_Image);
        DrawSelectionFrameLocked(p, l, t, r, b, colour, dirty);
        bPost = DeferUpdatesLocked(dirty);
    }
    RequestUpdates(dirty, bPost);
}

void CVideoScreen::DrawGridLinesLocked(QPainter& p) {
    // Uses m_pOwner without a test of its own, so the callers check HasWindowLocked first.
    const ViewMode nView = m_pOwner->GetViewMode();
    const PlayState nPlay = m_pOwner->GetPlayState();
    const bool bLocalPlaying =
        (nView == VIEW_LOCAL_FILE || nView == VIEW_RAW_DISK) && nPlay != PLAY_SMART_SEARCH && nPlay != PLAY_STOPPED;
    // With neither a connection nor local playback there are no cells to separate, and the logo
    // stays free of lines.
    if (!bLocalPlaying && !m_pOwner->IsConnected()) return;
    const int n = m_Layout.GetCellsPerRow();
    const int W = m_Layout.ClientWidth();
    const int H = m_Layout.CellAreaHeight();
    const int nBottom = m_Layout.ClientHeight();
    for (int i = 0; i <= n; ++i) {
        // Multiplying before dividing puts the lines at even shares of the width, with the last at
        // W itself; adding up a rounded cell width would drift.
        const int x = MulDiv(i, W, n);
        const int y = MulDiv(i, H, n) + DATE_STRIP_HEIGHT;
        // Each line is two pixels wide and straddles the boundary, taking one pixel from the cell
        // on either side.
        p.fillRect(QRect(x - 1, DATE_STRIP_HEIGHT, 2, nBottom - DATE_STRIP_HEIGHT), Qt::white);
        p.fillRect(QRect(0, y - 1, W, 2), Qt::white);
    }
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, W - 1, nBottom - 1));
    p.drawLine(0, DATE_STRIP_HEIGHT, W - 1, DATE_STRIP_HEIGHT);
    // The fill comes last because the outer frame and the first horizontal line reach into the
    // strip. It also removes the date, so the strip must count as invalid.
    p.fillRect(StripFillRect(), kStripColour);
    m_Strip.bValid = false;
}

void CVideoScreen::DrawGridLines() {
    DirtyRects dirty;
    bool bPost;
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        if (!HasWindowLocked()) return;
        QPainter p(&m_Image);
        DrawGridLinesLocked(p);
        // The lines cross the whole area, so the whole widget is repainted rather than single
        // cells.
        dirty.Add(rect());
        bPost = DeferUpdatesLocked(dirty);
    }
    RequestUpdates(dirty, bPost);
}

void CVideoScreen::RefreshScreen() {
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        if (!HasWindowLocked()) return;
        // The grid of cells is back, so paintEvent may copy row by row again, except during a
        // smart search.
        m_bCellsOnly = m_pOwner->GetPlayState() != PLAY_SMART_SEARCH;
        QPainter p(&m_Image);
        const PlayState nPlay = m_pOwner->GetPlayState();
        // In a smart search the picture is kept, so the thumbnails already drawn remain under the
        // new grid lines.
        if (nPlay != PLAY_SMART_SEARCH) p.fillRect(m_Image.rect(), Qt::black);
        m_Strip.bValid = false;
        if (!m_pOwner->IsConnected() && nPlay != PLAY_SMART_SEARCH)
            DrawLogo(p, QRect(0, DATE_STRIP_HEIGHT, m_Layout.ClientWidth(), m_Layout.CellAreaHeight()), false);
        DrawGridLinesLocked(p);
    }
    // The lock must be free by now: repaint() runs paintEvent at once, and that takes it. A worker
    // cannot repaint and queues the whole area instead.
    if (QThread::currentThread() == thread())
        repaint();
    else
        BlitRect(rect());
}

int CVideoScreen::CellAtPoint(int x, int y) const {
    std::lock_guard<CScreenMutex> lock(m_csScreen);
    return m_Layout.CellAt(x, y);
}

void CVideoScreen::OnLButtonDown(int x, int y) {
    // Clicks on the date strip, or on the line just below it, select nothing.
    if (!m_pOwner || y < DATE_STRIP_HEIGHT + 1) return;
    // The rectangles are carried out of the locked part because DrawSelectionFrame takes the lock
    // itself.
    CellRect oldRect, newRect;
    bool bOld = false;
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        const int cell = m_Layout.CellAt(x, y);
        const LiveChannelHit hit = FindLiveChannel(*m_pOwner, m_Layout, cell, true);
        // A click on a cell without a live channel leaves the focus and its frame as they are.
        if (!hit.Found()) return;
        // The old cell has to be looked up before SetFocus replaces the focus it is found by. It
        // is negative if that channel is not on the screen.
        const int oldCell = m_Layout.GetUnitScreenPosition(m_pOwner->GetFocusUnit(), m_pOwner->GetFocusChannel());
        if (oldCell >= 0) {
            oldRect = m_Layout.GetCellRectOfIndex(oldCell);
            bOld = true;
        }
        m_pOwner->SetFocus(hit.nUnit, hit.nChannel);
        newRect = m_Layout.GetCellRectOfIndex(cell);
    }
    // The old frame turns white like the grid before the new one is drawn. If the two cells share
    // an edge, the blue frame ends up on top.
    if (bOld) DrawSelectionFrame(oldRect.left, oldRect.top, oldRect.right - 1, oldRect.bottom - 1, Qt::white);
    DrawSelectionFrame(newRect.left, newRect.top, newRect.right - 1, newRect.bottom - 1, QColor(0, 0, 255));
}

void CVideoScreen::OnLButtonDblClk(int x, int y) {
    if (!m_pOwner || m_pOwner->GetViewMode() != VIEW_LIVE) return;
    LiveChannelHit hit;
    {
        std::lock_guard<CScreenMutex> lock(m_csScreen);
        // The hit is a copy, so it can be used after the lock is released.
        hit = FindLiveChannel(*m_pOwner, m_Layout, m_Layout.CellAt(x, y), false);
    }
    // Called without the screen lock: it changes the cell map.
    if (hit.Found() && m_fnShowSingle) m_fnShowSingle(hit.nUnit, hit.nChannel);
}

void CVideoScreen::mousePressEvent(QMouseEvent* pEvent) {
    if (pEvent->button() == Qt::LeftButton) OnLButtonDown(pEvent->position().toPoint().x(), pEvent->position().toPoint().y());
    // QWidget's handler ignores the event, which passes it on to the parent widget.
    QWidget::mousePressEvent(pEvent);
}

void CVideoScreen::mouseDoubleClickEvent(QMouseEvent* pEvent) {
    // Qt sends a normal press before the double click, so OnLButtonDown has already handled this
    // cell.
    if (pEvent->button() == Qt::LeftButton)
        OnLButtonDblClk(pEvent->position().toPoint().x(), pEvent->position().toPoint().y());
    QWidget::mouseDoubleClickEvent(pEvent);
}
