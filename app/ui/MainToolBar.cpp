/*
 * Lays out a toolbar from one table that gives the order of separators, lists and buttons together
 * with their tips. Create walks the table once: list ids become combo boxes through AddList, and
 * the other ids take their action from the window's command table and get an icon drawn by
 * ButtonIcon. The toolbar runs no command itself. Other code reads the lists through List or the
 * index getters, which answer with the starting selections as long as Create has not run.
 */
#include "app/ui/MainToolBar.h"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "platform/CommandIds.h"
#include "platform/StringIds.h"
#include "uikit/CommandTable.h"
#include "uikit/UiText.h"

namespace {
struct Entry {
    int id;  // 0 separator
    uint32_t tip;
};
// Left to right; the lists stand where the toolbar resource has separators.
const Entry kEntries[] = {
    {0, 0},
    {CMainToolBar::kImageSizeId, IDS_TIP_IMAGE_DIMENSION},
    {CMainToolBar::kChannelId, IDS_TIP_CHANNEL_TO_CONVERT},
    {0, 0},
    {ID_TOOLBAR_OPEN, IDS_TIP_OPEN},
    {ID_TOOLBAR_SAVE_IMAGE, IDS_TIP_SAVE_IMAGE},
    {ID_TOOLBAR_PRINT, IDS_TIP_PRINT_IMAGE},
    {0, 0},
    {ID_TOOLBAR_SETUP_UNIT, IDS_TIP_SETUP_UNIT},
    {ID_TOOLBAR_SETUP_SITE, IDS_TIP_SETUP_SITE},
    {0, 0},
    {CMainToolBar::kSensitivityId, IDS_TIP_SENSITIVITY},
    {CMainToolBar::kMaxResultsId, IDS_TIP_MAX_RESULTS},
    {ID_SEARCH_START, IDS_TIP_SEARCH_START},
    {ID_SEARCH_STOP, IDS_TIP_SEARCH_STOP},
    {ID_SEARCH_CLEAR_AREAS, IDS_TIP_SEARCH_CLEAR},
    {ID_SEARCH_PREV_PAGE, IDS_TIP_SEARCH_PREV},
    {ID_SEARCH_NEXT_PAGE, IDS_TIP_SEARCH_NEXT},
    {ID_FULL_SCREEN, IDS_TIP_FULL_SCREEN},
};

// The eleven button images, drawn for the display's pixel ratio.
QIcon ButtonIcon(int id) {
    QIcon icon;
    for (qreal dpr : {1.0, 2.0}) {
        // One image of 16x16 and one of 32x32 pixels. With the ratio set before the painter opens,
        // both measure 16x16 in logical units, so the coordinates below serve either size.
        QPixmap pm(qRound(16 * dpr), qRound(16 * dpr));
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink(52, 60, 78), accent(0, 160, 230);
        // The starting pen for every image; a case that changes it affects only its own pass, as
        // the painter is made anew each time.
        p.setPen(QPen(ink, 1.2));
        switch (id) {
            case ID_TOOLBAR_OPEN:
                p.setBrush(QColor(250, 210, 110));
                p.drawRect(QRectF(1.5, 4.5, 13, 9));
                p.drawRect(QRectF(1.5, 3, 5, 2));
                break;
            case ID_TOOLBAR_SAVE_IMAGE:
                p.setBrush(accent);
                p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
                p.setBrush(Qt::white);
                p.drawRect(QRectF(4, 2, 8, 5));
                break;
            case ID_TOOLBAR_PRINT:
                p.setBrush(Qt::white);
                p.drawRect(QRectF(4.5, 1.5, 7, 5));
                p.setBrush(QColor(180, 188, 204));
                p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
                p.setBrush(Qt::white);
                p.drawRect(QRectF(4.5, 10.5, 7, 4));
                break;
            case ID_TOOLBAR_SETUP_UNIT:
                p.setBrush(QColor(90, 100, 126));
                p.drawRoundedRect(QRectF(1.5, 4.5, 13, 7), 1, 1);
                p.setBrush(accent);
                p.drawEllipse(QPointF(4.5, 8), 1.2, 1.2);
                p.drawLine(QPointF(8, 8), QPointF(12.5, 8));
                break;
            case ID_TOOLBAR_SETUP_SITE:
                p.setBrush(QColor(90, 100, 126));
                p.drawRect(QRectF(1.5, 9.5, 5, 5));
                p.drawRect(QRectF(9.5, 9.5, 5, 5));
                p.setBrush(accent);
                p.drawRect(QRectF(5.5, 1.5, 5, 5));
                p.drawLine(QPointF(8, 6.5), QPointF(8, 8));
                p.drawLine(QPointF(4, 8), QPointF(12, 8));
                break;
            case ID_SEARCH_START:
            case ID_SEARCH_STOP:
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(ink, 1.8));
                p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
                p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
                // Both commands show the same magnifier, and only the mark inside the lens tells
                // them apart.
                if (id == ID_SEARCH_STOP) {
                    p.setPen(QPen(QColor(210, 40, 40), 1.8));
                    p.drawLine(QPointF(4.5, 4.5), QPointF(8.5, 8.5));
                    p.drawLine(QPointF(8.5, 4.5), QPointF(4.5, 8.5));
                } else {
                    p.setBrush(accent);
                    p.setPen(Qt::NoPen);
                    p.drawEllipse(QPointF(6.5, 6.5), 2, 2);
                }
                break;
            case ID_SEARCH_CLEAR_AREAS:
                p.setPen(QPen(ink, 1, Qt::DashLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRectF(1.5, 1.5, 10, 10));
                p.setPen(QPen(QColor(210, 40, 40), 1.8));
                p.drawLine(QPointF(9, 9), QPointF(14.5, 14.5));
                p.drawLine(QPointF(14.5, 9), QPointF(9, 14.5));
                break;
            case ID_SEARCH_PREV_PAGE:
            case ID_SEARCH_NEXT_PAGE: {
                p.setPen(Qt::NoPen);
                p.setBrush(ink);
                QPainterPath path;
                // The two arrows are mirror images about x = 8, each x becoming 16 - x: the
                // corners 5, 12, 5 of the next arrow turn into 11, 4, 11.
                const bool next = id == ID_SEARCH_NEXT_PAGE;
                path.moveTo(next ? 5 : 11, 3);
                path.lineTo(next ? 12 : 4, 8);
                path.lineTo(next ? 5 : 11, 13);
                path.closeSubpath();
                p.drawPath(path);
                break;
            }
            case ID_FULL_SCREEN:
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRectF(2.5, 3.5, 11, 9));
                p.setPen(QPen(accent, 1.6));
                p.drawLine(QPointF(4, 5), QPointF(7, 5));
                p.drawLine(QPointF(4, 5), QPointF(4, 7.5));
                p.drawLine(QPointF(12, 11), QPointF(9, 11));
                p.drawLine(QPointF(12, 11), QPointF(12, 8.5));
                break;
            // An id without a drawing gets a transparent image, so its button is blank but keeps
            // its size.
            default:
                break;
        }
        // Painting must be finished before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}
}  // namespace

CMainToolBar::CMainToolBar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("toolbar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setContentsMargins(0, 0, 0, 0);
}

QString CMainToolBar::TooltipText(int id) {
    for (const Entry& e : kEntries)
        if (e.id == id && e.id != 0) return LoadText(e.tip);
    if (id == 292) return LoadText(IDS_TIP_BACKUP_SIZE_LIMIT);
    return {};
}

// Makes one fixed-width list as a child of the toolbar. The selection is a zero-based index and is
// set before the box is returned, so code that connects to it later hears nothing of this first
// choice. The tip doubles as the accessible name, because the box has no label of its own.
QComboBox* CMainToolBar::AddList(int id, int width, const QStringList& items, int selection) {
    auto* box = new QComboBox(this);
    box->setObjectName(QStringLiteral("combo%1").arg(id));
    box->setFixedWidth(width);
    box->addItems(items);
    box->setCurrentIndex(selection);
    box->setToolTip(TooltipText(id));
    box->setAccessibleName(TooltipText(id));
    addWidget(box);
    return box;
}

// Call it once, since a second call would append everything again, and after the window has added
// its commands, so that their handlers are found.
bool CMainToolBar::Create(CCommandTable& commands) {
    const QString channel = LoadText(IDS_CHANNEL);
    QStringList channels;
    // Channel numbers start at 1 but list positions at 0: index 0 is channel 1 and index 15 is
    // channel 16.
    for (int i = 1; i <= 16; ++i) channels << FormatText(IDS_CHANNEL_NUMBER, channel, i);
    for (const Entry& e : kEntries) {
        switch (e.id) {
            case 0:
                addSeparator();
                break;
            case kImageSizeId:
                // Starts at index 2, 640x480; ImageSizeIndex falls back on the same index, so the
                // two must change together.
                m_pImageSize = AddList(e.id, 85, {"320x240", "400x300", "640x480"}, 2);
                break;
            case kChannelId:
                m_pChannel = AddList(e.id, 100, channels, 0);
                break;
            case kSensitivityId:
                m_pSensitivity = AddList(
                    e.id, 130,
                    {LoadText(IDS_SENSITIVITY_LEAST), LoadText(IDS_SENSITIVITY_LOW), LoadText(IDS_SENSITIVITY_NORMAL),
                     LoadText(IDS_SENSITIVITY_HIGH), LoadText(IDS_SENSITIVITY_MOST)},
                    2);
                break;
            case kMaxResultsId:
                // Index 4 is the entry "64". Readers get the position and not the number, so a new
                // entry in the middle would shift the meaning of those after it.
                m_pMaxResults = AddList(e.id, 45, {"4", "9", "16", "36", "64"}, 4);
                break;
            default: {
                // The handlers are the window's; one that is not there yet does nothing.
                QAction* a = commands.Action(e.id);
                // The empty handler keeps the button in its place although nothing is behind it
                // yet.
                if (!a) a = commands.Add(e.id, TooltipText(e.id), {});
                // The action belongs to the command table, so the icon and tip also show wherever
                // else the same action is used.
                a->setIcon(ButtonIcon(e.id));
                a->setToolTip(TooltipText(e.id));
                addAction(a);
                break;
            }
        }
    }
    // False if the table has lost one of the four lists; the buttons are not checked.
    return m_pImageSize && m_pChannel && m_pSensitivity && m_pMaxResults;
}

// Null for an id that is not one of the lists, and for all of them before Create.
QComboBox* CMainToolBar::List(int id) const {
    switch (id) {
        case kImageSizeId:
            return m_pImageSize;
        case kChannelId:
            return m_pChannel;
        case kSensitivityId:
            return m_pSensitivity;
        case kMaxResultsId:
            return m_pMaxResults;
        default:
            return nullptr;
    }
}

// The getters can be called before Create: each then answers with the index that Create selects at
// the start. With a list in place, Qt gives -1 if nothing is selected.
int CMainToolBar::ImageSizeIndex() const {
    return m_pImageSize ? m_pImageSize->currentIndex() : 2;
}
// Zero-based, so channel 1 is 0.
int CMainToolBar::ChannelIndex() const {
    return m_pChannel ? m_pChannel->currentIndex() : 0;
}
// 2 is the normal level, the middle of the five.
int CMainToolBar::SensitivityIndex() const {
    return m_pSensitivity ? m_pSensitivity->currentIndex() : 2;
}
// A position in the list: 0 means 4 results, 2 means 16 and 4 means 64.
int CMainToolBar::MaxResultsIndex() const {
    return m_pMaxResults ? m_pMaxResults->currentIndex() : 4;
}
