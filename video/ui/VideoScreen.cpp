#include "video/ui/VideoScreen.h"

#include <QFontMetrics>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <algorithm>

#include "video/ScreenText.h"
#include "video/WaveletCodec.h"

namespace {

const QColor kStripColour(0, 160, 230);
const QColor kStreamMessageColour(230, 0, 0);
const QColor kFocusColour(0, 0, 255);
const QColor kMotionBlockColour(200, 0, 0);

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

QString FromUnit(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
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
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CVideoScreen::~CVideoScreen() = default;

void CVideoScreen::SetOwnerDialog(CScreenOwner* pOwner) {
    std::lock_guard<std::mutex> lock(m_csScreen);
    m_pOwner = pOwner;
}

void CVideoScreen::SetLogo(const QImage& logo) {
    std::lock_guard<std::mutex> lock(m_csScreen);
    m_Logo = logo.isNull() ? DefaultLogo() : logo.convertToFormat(QImage::Format_RGB32);
}

void CVideoScreen::InitMemoryDC(int /*bKeep*/) {
    {
        std::lock_guard<std::mutex> lock(m_csScreen);
        const QSize size = this->size().expandedTo(QSize(1, 1));
        m_Image = QImage(size, QImage::Format_RGB32);
        m_Image.fill(Qt::black);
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
        std::lock_guard<std::mutex> lock(m_csScreen);
        bSame = !m_Image.isNull() && m_Image.size() == size();
    }
    // A hidden widget gets its resize late (on show or grab): keep what was drawn.
    if (!bSame) InitMemoryDC(0);
}

void CVideoScreen::paintEvent(QPaintEvent* pEvent) {
    QPainter p(this);
    std::lock_guard<std::mutex> lock(m_csScreen);
    if (m_Image.isNull()) {
        p.fillRect(pEvent->rect(), Qt::black);
        return;
    }
    p.drawImage(pEvent->rect(), m_Image, pEvent->rect());
}

void CVideoScreen::PostUpdates(const std::vector<QRect>& rects) {
    if (rects.empty()) return;
    QRect all;
    for (const QRect& r : rects) all |= r;
    if (QThread::currentThread() == thread()) {
        update(all);
    } else {
        QMetaObject::invokeMethod(
            this, [this, all] { update(all); }, Qt::QueuedConnection);
    }
}

void CVideoScreen::BlitRect(const QRect& rc) {
    PostUpdates({rc});
}

QImage CVideoScreen::CopyScreenImage() const {
    std::lock_guard<std::mutex> lock(m_csScreen);
    return m_Image.copy();
}

void CVideoScreen::SetDivision(int nCount, int bRedraw) {
    {
        std::lock_guard<std::mutex> lock(m_csScreen);
        m_Layout.SetDivision(nCount);
    }
    if (bRedraw) RefreshScreen();
}

int CVideoScreen::GetDivision() const {
    std::lock_guard<std::mutex> lock(m_csScreen);
    return m_Layout.GetDivision();
}

CellRect CVideoScreen::GetCellRect(int nPerRow, int nRow, int nColumn) const {
    std::lock_guard<std::mutex> lock(m_csScreen);
    return m_Layout.GetCellRect(nPerRow, nRow, nColumn);
}

void CVideoScreen::SetImageFormat(int nModelCode, int bPal) {
    std::lock_guard<std::mutex> lock(m_csScreen);
    m_Layout.SetImageFormat(nModelCode, bPal);
}

void CVideoScreen::ClearScreen() {
    {
        std::lock_guard<std::mutex> lock(m_csScreen);
        if (m_Image.isNull()) return;
        m_Image.fill(Qt::black);
    }
    PostUpdates({rect()});
}

void CVideoScreen::ClearFrameBuffers() {
    std::lock_guard<std::mutex> lock(m_csScreen);
    for (auto& buf : m_CellImages) std::fill(buf.begin(), buf.end(), 0u);
}

void CVideoScreen::ResetSelection() {
    std::lock_guard<std::mutex> lock(m_csScreen);
    m_nSelectedResult = -1;
}

int CVideoScreen::GetSelectedResult() const {
    std::lock_guard<std::mutex> lock(m_csScreen);
    return m_nSelectedResult;
}

void CVideoScreen::SetResultDivision(int nCount) {
    std::lock_guard<std::mutex> lock(m_csScreen);
    m_nResultDivision = nCount;
}

int CVideoScreen::GetResultDivision() const {
    std::lock_guard<std::mutex> lock(m_csScreen);
    return m_nResultDivision;
}

uint32_t* CVideoScreen::GetCellImage(int nChannel) {
    if (nChannel < 0 || nChannel >= 16) return nullptr;
    return m_CellImages[nChannel].data();
}

uint32_t* CVideoScreen::GetDecodeBuffer() {
    return m_DecodeBuffer.data();
}

// ---- cell maps ----

void CVideoScreen::InitScreen(int nSlot, int nStartChannel) {
    std::lock_guard<std::mutex> lock(m_csScreen);
    if (m_pOwner) m_Layout.InitScreen(*m_pOwner, nSlot, nStartChannel);
}

int CVideoScreen::GetUnitScreenPosition(int nSlot, int nChannel) const {
    std::lock_guard<std::mutex> lock(m_csScreen);
    return m_Layout.GetUnitScreenPosition(nSlot, nChannel);
}

void CVideoScreen::PlaceChannel(int nSlot, int nChannel, int nCell, int bApply) {
    std::lock_guard<std::mutex> lock(m_csScreen);
    if (m_pOwner) m_Layout.PlaceChannel(*m_pOwner, nSlot, nChannel, nCell, bApply);
}

void CVideoScreen::InitPlaybackScreen(int nStartChannel) {
    std::lock_guard<std::mutex> lock(m_csScreen);
    m_Layout.InitPlaybackScreen(nStartChannel, m_pOwner ? m_pOwner->GetModelCode() : 0);
}

int CVideoScreen::GetScreenPosition(int nChannel) const {
    std::lock_guard<std::mutex> lock(m_csScreen);
    if (!m_pOwner) return -1;
    return m_Layout.GetScreenPosition(*m_pOwner, nChannel);
}

uint16_t CVideoScreen::GetVisibleChannelMask() const {
    std::lock_guard<std::mutex> lock(m_csScreen);
    return m_Layout.GetVisibleChannelMask();
}

void CVideoScreen::SwapScreenPosition(int nChannel, int nCell, int bApply) {
    std::lock_guard<std::mutex> lock(m_csScreen);
    if (m_pOwner) m_Layout.SwapScreenPosition(*m_pOwner, nChannel, nCell, bApply);
}

// ---- drawing helpers (lock held) ----

void CVideoScreen::StretchPicture(const uint32_t* pPicture, const SourceRect& src, const QRect& dstIn) {
    const QRect dst = dstIn.intersected(m_Image.rect());
    if (!pPicture || dst.isEmpty() || src.width <= 0 || src.height <= 0) return;
    const int nImageW = m_Layout.ImageWidth();
    const int nImageH = m_Layout.ImageHeight();
    const int tw = dstIn.width(), th = dstIn.height();
    // Nearest source column of every target column of the whole (unclipped) target.
    m_XMap.resize(static_cast<size_t>(dst.width()));
    for (int x = dst.left(); x <= dst.right(); ++x) {
        const long long tx = x - dstIn.left();
        int sx = src.x + static_cast<int>(tx * src.width / tw);
        m_XMap[static_cast<size_t>(x - dst.left())] = std::clamp(sx, 0, nImageW - 1);
    }
    const int nStride = static_cast<int>(m_Image.bytesPerLine() / 4);
    uint32_t* pBits = reinterpret_cast<uint32_t*>(m_Image.bits());
    for (int y = dst.top(); y <= dst.bottom(); ++y) {
        const long long ty = y - dstIn.top();
        const int sy = src.y + static_cast<int>(ty * src.height / th);
        // The picture is stored bottom row first.
        const int row = std::clamp(nImageH - 1 - sy, 0, nImageH - 1);
        const uint32_t* pSrc = pPicture + static_cast<size_t>(row) * nImageW;
        uint32_t* pDst = pBits + static_cast<size_t>(y) * nStride + dst.left();
        const int* pMap = m_XMap.data();
        for (int i = 0, n = dst.width(); i < n; ++i) pDst[i] = pSrc[pMap[i]] | 0xFF000000u;
    }
}

void CVideoScreen::DrawLogo(QPainter& p, const QRect& dst, bool bStretch) {
    if (m_Logo.isNull() || dst.isEmpty()) return;
    if (bStretch) {
        p.drawImage(dst, m_Logo);
    } else {
        QRect r(QPoint(0, 0), m_Logo.size());
        r.moveCenter(dst.center());
        p.drawImage(r.topLeft(), m_Logo);
    }
}

void CVideoScreen::FillInnerBlack(QPainter& p, const CellRect& inner) {
    p.fillRect(ToQRect(inner), Qt::black);
}

void CVideoScreen::DrawShadowText(QPainter& p, int x, int y, const QString& text, const QFont& font, QColor colour) {
    if (text.isEmpty()) return;
    // Titles, names and labels repeat with every field: keep each shadowed
    // text as a small picture and only blend it in.
    QString key = font.key();
    key += QChar(u'\x1f');
    key += QString::number(colour.rgb(), 16);
    key += QChar(u'\x1f');
    key += text;
    auto it = m_TextCache.find(key);
    if (it == m_TextCache.end()) {
        if (m_TextCache.size() >= 512) m_TextCache.clear();
        const QSize size = QFontMetrics(font).size(Qt::TextSingleLine, text) + QSize(2, 2);
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter tp(&img);
        tp.setFont(font);
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
        tp.setPen(Qt::black);
        tp.drawText(QRect(1, 1, size.width(), size.height()), flags, text);
        tp.setPen(colour);
        tp.drawText(QRect(0, 0, size.width(), size.height()), flags, text);
        tp.end();
        it = m_TextCache.emplace(key, std::move(img)).first;
    }
    p.drawImage(x, y, it->second);
}

void CVideoScreen::DrawChannelTitle(QPainter& p, int x, int y, int nChannel, const std::string& strTitle, int nFlag) {
    DrawShadowText(p, x, y, FromUnit(ChannelTitleText(strTitle, nChannel, nFlag)), m_TitleFont, Qt::white);
}

void CVideoScreen::DrawStatusLabel(QPainter& p, int x, int y, int nStatus) {
    const StatusLabel label = GetStatusLabel(nStatus);
    if (!label.pszText) return;
    DrawShadowText(p, x, y, QString::fromLatin1(label.pszText), m_LabelFont, QColor(label.r, label.g, label.b));
}

void CVideoScreen::DrawDateStrip(QPainter& p, const std::string& strText, int x, QColor fill) {
    const int W = m_Layout.ClientWidth();
    p.fillRect(QRect(1, 1, W - 2, 15), fill);
    DrawShadowText(p, x, 0, QString::fromLatin1(strText.c_str()), m_DateFont, Qt::white);
}

void CVideoScreen::FrameLocked(QPainter& p, int l, int t, int r, int b, QColor colour) {
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)));
}

// ---- drawing operations ----

void CVideoScreen::DrawLiveFrame(int nSlot, int nChannel, const RecordTime& time, int nStatus,
                                 const std::string& strUnitName, int bDual, int bRight, const std::string& strTitle,
                                 const uint32_t* pPicture) {
    std::vector<QRect> dirty;
    {
        std::lock_guard<std::mutex> lock(m_csScreen);
        if (!HasWindowLocked()) return;
        const int nCell = m_Layout.GetUnitScreenPosition(nSlot, nChannel);
        if (nCell < 0) return;
        const CellRect cell = m_Layout.GetCellRectOfIndex(nCell);
        const CellRect inner = CScreenLayout::Inner(cell);
        StretchPicture(pPicture ? pPicture : m_DecodeBuffer.data(), m_Layout.GetSourceRect(bDual, bRight),
                       ToQRect(inner));
        QPainter p(&m_Image);
        if (nSlot == m_pOwner->GetFocusUnit()) {
            m_LastDate = time;
            DrawDateStrip(p, FormatRecordDate(time, m_pOwner->GetDateType()), m_Layout.ClientWidth() / 2 - 85,
                          kStripColour);
            dirty.push_back(StripRect());
            if (nChannel == m_pOwner->GetFocusChannel())
                DrawSelectionFrameLocked(p, cell.left, cell.top, cell.right, cell.bottom, kFocusColour, dirty);
        }
        if (nStatus & 0x08) {
            FillInnerBlack(p, inner);
            DrawLogo(p, ToQRect(inner), true);
        }
        DrawChannelTitle(p, cell.left + 8, cell.top + 1, nChannel, strTitle, 0);
        DrawShadowText(p, cell.left + 3, cell.bottom - 12, FromUnit(strUnitName), m_LabelFont, Qt::white);
        DrawStatusLabel(p, cell.left + 7, cell.top + 15, nStatus);
        dirty.push_back(ToQRect(cell));
    }
    PostUpdates(dirty);
}

void CVideoScreen::DrawStreamFrame(int nChannel, const RecordTime& time, int nStatus, int bDual, int bRight,
                                   const std::string& strTitle, const uint32_t* pPicture) {
    std::vector<QRect> dirty;
    {
        std::lock_guard<std::mutex> lock(m_csScreen);
        if (!HasWindowLocked()) return;
        const int nCell = m_Layout.GetScreenPosition(*m_pOwner, nChannel);
        if (nCell < 0) return;
        const CellRect cell = m_Layout.GetCellRectOfIndex(nCell);
        const CellRect inner = CScreenLayout::Inner(cell);
        QPainter p(&m_Image);
        m_LastDate = time;
        DrawDateStrip(p, FormatRecordDate(time, m_pOwner->GetDateType()), m_Layout.ClientWidth() / 2 - 85,
                      kStripColour);
        dirty.push_back(StripRect());
        StretchPicture(pPicture ? pPicture : m_DecodeBuffer.data(), m_Layout.GetSourceRect(bDual, bRight),
                       ToQRect(inner));
        DrawChannelTitle(p, cell.left + 8, cell.top + 1, nChannel, strTitle, 0);
        DrawStatusLabel(p, cell.left + 7, cell.top + 15, nStatus);
        dirty.push_back(ToQRect(cell));
    }
    PostUpdates(dirty);
}

void CVideoScreen::DrawPlaybackFrame(int nChannel, const std::string& strTime, int nStatus, int bDual, int bRight,
                                     const uint32_t* pPicture, const std::string& strTitle) {
    std::vector<QRect> dirty;
    {
        std::lock_guard<std::mutex> lock(m_csScreen);
        if (!HasWindowLocked() || !m_pOwner->HasWindow()) return;
        const int nPlayState = m_pOwner->GetPlayState();
        if (nPlayState == 1 || nPlayState == 4) return;
        const int nCell = m_Layout.GetScreenPosition(*m_pOwner, nChannel);
        if (nCell < 0) return;
        const CellRect cell = m_Layout.GetCellRectOfIndex(nCell);
        const CellRect inner = CScreenLayout::Inner(cell);
        QPainter p(&m_Image);
        DrawDateStrip(p, ReorderTimeText(strTime, m_pOwner->GetDateType()), m_Layout.ClientWidth() / 2 - 85,
                      kStripColour);
        dirty.push_back(StripRect());
        StretchPicture(pPicture ? pPicture : m_DecodeBuffer.data(), m_Layout.GetSourceRect(bDual, bRight),
                       ToQRect(inner));
        DrawChannelTitle(p, cell.left + 8, cell.top + 1, nChannel, strTitle, 0);
        if (nStatus & 0x06) DrawStatusLabel(p, cell.left + 7, cell.top + 15, nStatus);
        dirty.push_back(ToQRect(cell));
    }
    PostUpdates(dirty);
}

void CVideoScreen::DrawLossCell(int nSlot, int nChannel, int nStatus, const std::string& strUnitName,
                                const std::string& strTitle) {
    std::vector<QRect> dirty;
    {
        std::lock_guard<std::mutex> lock(m_csScreen);
        if (!HasWindowLocked()) return;
        const int nCell = m_Layout.GetUnitScreenPosition(nSlot, nChannel);
        if (nCell < 0) return;
        const CellRect cell = m_Layout.GetCellRectOfIndex(nCell);
        const CellRect inner = CScreenLayout::Inner(cell);
        QPainter p(&m_Image);
        FillInnerBlack(p, inner);
        DrawLogo(p, ToQRect(inner), true);
        DrawChannelTitle(p, cell.left + 8, cell.top + 1, nChannel, strTitle, nStatus);
        DrawShadowText(p, cell.left + 3, cell.bottom - 12, FromUnit(strUnitName), m_LabelFont, Qt::white);
        DrawStatusLabel(p, cell.left + 7, cell.top + 15, nStatus);
        dirty.push_back(ToQRect(cell));
    }
    PostUpdates(dirty);
}

void CVideoScreen::DrawEmptyCell(int nChannel, int nStatus) {
    std::vector<QRect> dirty;
    {
        std::lock_guard<std::mutex> lock(m_csScreen);
        if (!HasWindowLocked()) return;
        const int nCell = m_Layout.GetScreenPosition(*m_pOwner, nChannel);
        if (nCell < 0) return;
        const CellRect cell = m_Layout.GetCellRectOfIndex(nCell);
        QPainter p(&m_Image);
        FillInnerBlack(p, CScreenLayout::Inner(cell));
        DrawChannelTitle(p, cell.left + 8, cell.top + 1, nChannel, std::string(), 0);
        DrawStatusLabel(p, cell.left + 7, cell.top + 15, nStatus);
        dirty.push_back(ToQRect(cell));
    }
    PostUpdates(dirty);
}

void CVideoScreen::ClearCell(int nChannel) {
    std::lock_guard<std::mutex> lock(m_csScreen);
    if (!HasWindowLocked()) return;
    const int nCell = m_Layout.GetScreenPosition(*m_pOwner, nChannel);
    if (nCell < 0) return;
    QPainter p(&m_Image);
    FillInnerBlack(p, CScreenLayout::Inner(m_Layout.GetCellRectOfIndex(nCell)));
}

void CVideoScreen::DrawDateBar(const RecordTime& time) {
    {
        std::lock_guard<std::mutex> lock(m_csScreen);
        if (!HasWindowLocked()) return;
        QPainter p(&m_Image);
        m_LastDate = time;
        DrawDateStrip(p, FormatRecordDate(time, m_pOwner->GetDateType()), m_Layout.ClientWidth() / 2 - 85,
                      kStripColour);
    }
    PostUpdates({StripRect()});
}

void CVideoScreen::DrawStreamDateBar(const std::string& strText, int bTextOnly) {
    {
        std::lock_guard<std::mutex> lock(m_csScreen);
        if (!HasWindowLocked()) return;
        const std::string shown =
            bTextOnly ? strText : FormatRecordDate(m_LastDate, m_pOwner->GetDateType()) + " - " + strText;
        QPainter p(&m_Image);
        DrawDateStrip(p, shown, m_Layout.ClientWidth() / 2 - 100, kStreamMessageColour);
    }
    PostUpdates({StripRect()});
}

void CVideoScreen::DrawLocalFrame(int bDual, int bRight, const uint32_t* pPicture) {
    QRect area;
    {
        std::lock_guard<std::mutex> lock(m_csScreen);
        if (!HasWindowLocked()) return;
        // The cells' area: the date strip stays the strip's.
        area = QRect(0, DATE_STRIP_HEIGHT, m_Layout.ClientWidth(), m_Layout.CellAreaHeight());
        StretchPicture(pPicture ? pPicture : m_DecodeBuffer.data(), m_Layout.GetSourceRect(bDual, bRight), area);
    }
    PostUpdates({area});
}

void CVideoScreen::DrawThumbnail(int bDual, int bRight, int nIndex, const uint32_t* pPicture) {
    QRect rc;
    {
        std::lock_guard<std::mutex> lock(m_csScreen);
        if (!HasWindowLocked()) return;
        const int n = CScreenLayout::CellsPerRow(m_nResultDivision);
        if (n <= 0 || nIndex < 0 || nIndex >= n * n) return;
        const CellRect cell = m_Layout.GetCellRectOfIndex(n, nIndex);
        rc = ToQRect(cell);
        StretchPicture(pPicture ? pPicture : m_DecodeBuffer.data(), m_Layout.GetSourceRect(bDual, bRight, false), rc);
        QPainter p(&m_Image);
        FrameLocked(p, cell.left, cell.top, cell.right, cell.bottom, Qt::white);
    }
    PostUpdates({rc});
}

void CVideoScreen::DrawMotionBlocks(int bDual, int bRight, int nIndex, int nBlockWidth, int nBlockHeight,
                                    const uint8_t* pBlockMap) {
    QRect rc;
    {
        std::lock_guard<std::mutex> lock(m_csScreen);
        if (!HasWindowLocked() || !pBlockMap || nBlockWidth <= 0 || nBlockHeight <= 0) return;
        const int n = CScreenLayout::CellsPerRow(m_nResultDivision);
        if (n <= 0 || nIndex < 0 || nIndex >= n * n) return;
        const CellRect cell = m_Layout.GetCellRectOfIndex(n, nIndex);
        rc = ToQRect(cell);
        const int w = m_Layout.ImageWidth();
        const int h = m_Layout.ImageHeight();
        // Source columns: 0..w, or the half w/2..w (right) or 0..w/2 (left).
        const int nSourceWidth = !bDual ? w : (bRight ? w - w / 2 : w / 2);
        const int nCols = nSourceWidth / nBlockWidth;
        const int nRows = h / nBlockHeight;
        if (nCols <= 0 || nRows <= 0) return;
        const double bw = static_cast<double>(cell.Width()) / nCols;
        const double bh = static_cast<double>(cell.Height()) / nRows;
        QPainter p(&m_Image);
        for (int i = 0; i < nRows; ++i) {
            for (int j = 0; j < nCols; ++j) {
                if (!pBlockMap[i * nCols + j]) continue;
                const int l = static_cast<int>(j * bw + cell.left);
                const int t = static_cast<int>(i * bh + cell.top);
                FrameLocked(p, l, t, l + static_cast<int>(bw), t + static_cast<int>(bh), kMotionBlockColour);
            }
        }
    }
    PostUpdates({rc});
}

void CVideoScreen::DrawSelectionFrameLocked(QPainter& p, int l, int t, int r, int b, QColor colour,
                                            std::vector<QRect>& dirty) {
    p.setBrush(Qt::NoBrush);
    // The top edge of a first-row cell is one pixel wide so it stays off the strip.
    const bool bFirstRow = t == DATE_STRIP_HEIGHT;
    p.setPen(QPen(colour, bFirstRow ? 1 : 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawLine(l - 1, t, r, t);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawLine(r, t, r, b);
    p.drawLine(r, b, l, b);
    p.drawLine(l, b, l, bFirstRow ? t : t - 1);
    dirty.push_back(QRect(QPoint(l - 2, t - 2), QPoint(r + 2, b + 2)));
}

void CVideoScreen::DrawSelectionFrame(int l, int t, int r, int b, QColor colour) {
    std::vector<QRect> dirty;
    {
        std::lock_guard<std::mutex> lock(m_csScreen);
        if (!HasWindowLocked()) return;
        QPainter p(&m_Image);
        DrawSelectionFrameLocked(p, l, t, r, b, colour, dirty);
    }
    PostUpdates(dirty);
}

void CVideoScreen::DrawGridLinesLocked(QPainter& p) {
    const int nView = m_pOwner->GetViewMode();
    const int nPlay = m_pOwner->GetPlayState();
    const bool bLocalPlaying = (nView == 3 || nView == 4) && nPlay != 4 && nPlay != 1;
    if (!bLocalPlaying && !m_pOwner->IsConnected()) return;
    const int n = m_Layout.GetCellsPerRow();
    const int W = m_Layout.ClientWidth();
    const int H = m_Layout.CellAreaHeight();
    const int nBottom = m_Layout.ClientHeight();
    for (int i = 0; i <= n; ++i) {
        const int x = MulDiv(i, W, n);
        const int y = MulDiv(i, H, n) + DATE_STRIP_HEIGHT;
        p.fillRect(QRect(x - 1, DATE_STRIP_HEIGHT, 2, nBottom - DATE_STRIP_HEIGHT), Qt::white);
        p.fillRect(QRect(0, y - 1, W, 2), Qt::white);
    }
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, W - 1, nBottom - 1));
    p.drawLine(0, DATE_STRIP_HEIGHT, W - 1, DATE_STRIP_HEIGHT);
    p.fillRect(QRect(1, 1, W - 2, 15), kStripColour);
}

void CVideoScreen::DrawGridLines() {
    {
        std::lock_guard<std::mutex> lock(m_csScreen);
        if (!HasWindowLocked()) return;
        QPainter p(&m_Image);
        DrawGridLinesLocked(p);
    }
    PostUpdates({rect()});
}

void CVideoScreen::RefreshScreen() {
    {
        std::lock_guard<std::mutex> lock(m_csScreen);
        if (!HasWindowLocked()) return;
        QPainter p(&m_Image);
        const int nPlay = m_pOwner->GetPlayState();
        if (nPlay != 4) p.fillRect(m_Image.rect(), Qt::black);
        if (!m_pOwner->IsConnected() && nPlay != 4)
            DrawLogo(p, QRect(0, DATE_STRIP_HEIGHT, m_Layout.ClientWidth(), m_Layout.CellAreaHeight()), false);
        DrawGridLinesLocked(p);
    }
    if (QThread::currentThread() == thread())
        repaint();
    else
        PostUpdates({rect()});
}
