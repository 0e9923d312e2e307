/*
 * Builds and runs the main window: menu, toolbar, video screen, tab sheet, control panel and event
 * list, all kept in one map from control id to widget. DoModal initialises the window, runs its
 * own event loop and then takes the shutdown steps. Resizing the client area leads through
 * eventFilter to LayoutControls, which places the mapped widgets and then lets UpdateControlPanel
 * decide what is visible and enabled. Worker threads reach the window through posted messages,
 * which customEvent hands out, or through queued calls; atomic flags carry the state they share.
 */
#include "app/ui/MyPellamDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFrame>
#include <QTimer>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "app/MyPellamApp.h"
#include "app/MainLayout.h"
#include "app/ui/AboutDlg.h"
#include "app/ui/ImageSlider.h"
#include "app/ui/LogoMenuBar.h"
#include "app/ui/MainToolBar.h"
#include "app/ui/MyPropertySheet.h"
#include "app/ui/OwnerDrawTabCtrl.h"
#include "app/ui/SkinArt.h"
#include "app/ui/SkinButton.h"
#include "app/ui/SkinListCtrl.h"
#include "app/ui/SkinScrollBar.h"
#include "app/ui/AppResources.h"
#include "app/ui/LanguageDlg.h"
#include "app/ui/PostedMessageEvent.h"
#include "app/ui/SplashWindow.h"
#include "platform/DataFiles.h"
#include "platform/NetworkInfo.h"
#include "uikit/AccessibleNames.h"
#include "uikit/CommandTable.h"
#include "uikit/MessageBox.h"
#include "uikit/PageBase.h"
#include "uikit/UiText.h"

namespace {
// In milliseconds; a change takes effect only if made before OnInitDialog, which reads it once.
int g_nStartupWaitMs = 2000;
}  // namespace

void CMyPellamDlg::SetStartupWaitMs(int ms) {
    g_nStartupWaitMs = ms;
}

// The hooks are completed by WithOwnParts with addresses of m_Live and m_Playback, and m_Shutdown
// works on that completed set, not on the caller's. Members are initialised in the order of their
// declaration, so a new part must be declared after those it uses.
CMyPellamDlg::CMyPellamDlg(CMyPellamApp& app, CMainDialogHooks hooks, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      m_App(app),
      m_Screen(this),
      m_Live(*this, m_Screen, MakeCodecDecoder(m_Codec)),
      m_ScreenFacts(*this, app, m_Live),
      m_Playback(*this, &m_Screen, m_Codec, [this] { RedrawScreenNow(); }),
      m_Hooks(WithOwnParts(hooks)),
      m_Shutdown(*this, m_Hooks),
      m_Sink(this) {
    setObjectName(QStringLiteral("CMyPellamDlg"));
    m_Screen.setObjectName(QStringLiteral("screen1115"));
    m_Screen.setMinimumSize(320, 240);
    m_Screen.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_Screen.SetOwnerDialog(&m_ScreenFacts);
    m_Screen.SetDivision(16, 1);
    // Both this callback and the one given to m_Playback capture the window, so live view and
    // playback must be stopped before the screen goes away.
    m_Live.SetScreenRefresh([this] { m_Screen.RefreshScreen(); });
    m_Playback.SetMessageBox(
        [this](int id, MessageIcon icon, const std::string& arg) { ShowEngineMessage(id, icon, arg); });
    m_Playback.SetBusyCursor([this](bool on) {
        // Only on the window's thread; a worker that stops the engine shows nothing.
        if (QThread::currentThread() != thread()) return;
        // Override cursors are stacked: each call with true needs exactly one with false, or the
        // wait cursor stays.
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    // The download folder starts as the program's folder; initialisation
    // replaces it.
    SetFullPath(DataDirectory() + "/");
}

// After DoModal the OnDestroy call finds its flag set and does nothing; it matters for a window
// that was shown without the modal loop.
CMyPellamDlg::~CMyPellamDlg() {
    // The window's destruction steps when the modal loop was not used.
    OnDestroy();
    // Every worker thread is stopped and joined before anything is saved.
    m_Shutdown.AfterModalLoop();
    // No thread posts any more: drop what is still queued for this window.
    SetMainDialogSink(nullptr);
    QCoreApplication::removePostedEvents(this, CPostedMessageEvent::EventType());
}

int CMyPellamDlg::DoModal() {
    if (!m_bInitialised) OnInitDialog();
    // A loop of our own rather than exec(): hiding the window to the tray
    // must not end the program, only done() (Exit, WM_CLOSE) does.
    QEventLoop loop;
    // Connected before the window is shown, so that a dialog ended early still quits the loop.
    auto ended = connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    // Clears a result left from an earlier run, since the value returned below is whatever done()
    // stored last.
    setResult(0);
    setAttribute(Qt::WA_ShowModal, true);
    show();
    loop.exec(QEventLoop::DialogExec);
    disconnect(ended);
    // Read before OnDestroy starts the shutdown, so its steps cannot change what the caller gets.
    int result = this->result();
    OnDestroy();
    return result;
}

// Blocks the caller for at least ms milliseconds while timers and painting go on. Each turn
// handles events for up to 20 ms and sleeps 10, so the end can overshoot by about one turn; with 0
// the loop is not entered.
void CMyPellamDlg::WaitStartup(int ms) {
    // The splash keeps painting; nothing the user does is taken meanwhile.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(10);
    }
}

// Parts the caller supplied win; the window's own live view and playback fill only the empty
// places. A session is taken from the accounts when none was given directly.
CMainDialogHooks CMyPellamDlg::WithOwnParts(CMainDialogHooks hooks) {
    if (!hooks.pSession && hooks.pAccounts) hooks.pSession = hooks.pAccounts->Session();
    if (!hooks.pRenderThread) hooks.pRenderThread = &m_Live;
    if (!hooks.pStreams) hooks.pStreams = &m_Live;
    if (!hooks.pRecorded) hooks.pRecorded = &m_Playback;
    return hooks;
}

bool CMyPellamDlg::OnInitDialog() {
    if (m_bInitialised) return true;
    // Set before the work, because WaitStartup processes events: a second call arriving from there
    // must return at once and not build the skin twice.
    m_bInitialised = true;
    m_bHasWindow.store(true);
    InitAppResources();
    // From here on posted messages can reach the window; the destructor takes the sink away again
    // before it drops what is still queued.
    SetMainDialogSink(&m_Sink);
    SetMessageBoxMainWindow(this);

    CSplashWindow::EnableSplash(true);
    CSplashWindow::ShowSplashScreen(this);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(pal);
    setAutoFillBackground(true);

    WaitStartup(g_nStartupWaitMs);

    setWindowTitle(DialogCaption(IDD));
    setWindowIcon(QIcon(QStringLiteral(":/qdvr/icon.png")));

    if (m_Hooks.pAccounts) m_Hooks.pAccounts->LoadUserFile();

    // Creates the tab sheet, status text and sliders that the following steps use, so it has to
    // come before them.
    BuildSkin();
    UpdateControlPanel(0);
    if (m_pTabSheet) m_pTabSheet->setCurrentIndex(0);
    m_Screen.InitMemoryDC(0);
    if (m_pStatusText) m_pStatusText->hide();

    // The start-up login runs once the modal loop runs.
    m_Sink.PostMessage(WM_STARTUP_LOGIN, 0, 0);

    CSettingsStore& settings = m_App.Settings();
    ReadUserSet(settings, m_App);
    m_strLocalIP = LocalIpText();
    if (m_Hooks.pRecorded) m_Hooks.pRecorded->BuildCrc32Table();
    CheckDownloadFolder(settings, DataDirectory());
    if (m_Hooks.pRecorded && !GetFullPath().empty()) m_Hooks.pRecorded->UpdateMediaTab();
    if (m_pTabSheet && m_pTabSheet->currentIndex() != 0) m_pTabSheet->setCurrentIndex(0);

    {
        // A stored size below the minimum (or none) starts at the minimum.
        int w = m_nSavedWidth, h = m_nSavedHeight;
        // The clamp changes w and h in place, so the resize below gets the corrected values.
        ClampWindowSize(w, h);
        resize(w, h);
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        // The frame size includes title bar and borders, so the whole window is centred. On a free
        // area of 1920 x 1040 at the origin the centre is (959, 519), and a 1000 x 700 frame goes
        // to (459, 169).
        QSize size = frameGeometry().size().isValid() ? frameGeometry().size() : this->size();
        move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }

    // timerEvent recognises this timer by its id and calls OnTimer, which shows the frames drawn
    // off screen.
    m_RepaintTimer.start(kRepaintMs, this);

    std::string mac;
    // A failed lookup is reported but does not stop the start-up; the address then keeps whatever
    // text the lookup left, empty if it wrote none.
    switch (LocalMacText(mac)) {
        case MacLookup::Ok:
            break;
        case MacLookup::NoAdapter:
            ::ShowMessageBox(this, LoadText(IDS_NO_ADAPTER_INFO));
            break;
        case MacLookup::NotSupported:
            ::ShowMessageBox(this, LoadText(IDS_ADAPTER_QUERY_UNSUPPORTED));
            break;
    }
    m_strMacAddress = mac;
    // Comes last, when all the widgets built during initialisation are there to be named.
    NameAccessibles(this);
    return true;
}

namespace {
// Skin buttons in the order they are attached: id, normal, pressed picture
// (the disabled picture is the normal one).
struct SkinButtonDef {
    int id, normal, pressed;
};
// The order is also the creation order and so Qt's default tab order. For {1071, 168, 187}, button
// 1071 shows picture 168, 187 while pressed and 168 again when disabled. An id outside the split
// range also needs an entry in the names map of BuildControlPanel.
constexpr SkinButtonDef kSkinButtons[] = {
    {1071, 168, 187}, {1078, 184, 189}, {4, 183, 191},    {7, 207, 208},    {1072, 211, 218}, {1073, 213, 219},
    {1074, 214, 220}, {1075, 215, 221}, {1076, 216, 222}, {1077, 212, 217}, {1187, 244, 246}, {1188, 247, 243},
    {1189, 250, 252}, {1190, 253, 249}, {1192, 312, 313}, {1193, 314, 311}, {1298, 352, 351}, {1191, 261, 263},
    {1195, 258, 260}, {1197, 264, 266}, {1196, 267, 268}, {1259, 323, 324}, {1260, 327, 322}, {1262, 325, 326},
};

// A panel or strip picture stretched over its place, with the pad's labels.
class CSkinPicture : public QWidget {
public:
    CSkinPicture(int id, int bitmap, QWidget* parent) : QWidget(parent), m_nBitmap(bitmap) {
        setObjectName(QStringLiteral("picture%1").arg(id));
        // Clicks pass through the picture as if it were not there, so a panel cannot take them
        // from what it overlaps.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    std::vector<std::pair<QRect, QString>> m_Labels;

protected:
    // The picture is scaled to the widget, but the labels keep their fixed rectangles and pixel
    // size, so they fit only while the panel keeps the size they were measured for.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawPixmap(rect(), SkinArt::Picture(m_nBitmap, devicePixelRatioF()));
        QFont f = font();
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(226, 232, 244));
        for (auto& [r, text] : m_Labels) p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
    }

private:
    int m_nBitmap;
};

void Place(QWidget* w, const LayoutRect& r) {
    if (!w) return;
    // kOwnSize keeps the widget's present extent; other negative sizes, which a small window can
    // produce, become 0.
    const int width = r.w == kOwnSize ? w->width() : std::max(0, r.w);
    const int height = r.h == kOwnSize ? w->height() : std::max(0, r.h);
    w->setGeometry(r.x, r.y, width, height);
}
}  // namespace

// Order matters: menu bar and command table exist before the menu builder runs, the client widget
// before the controls placed in it, and the tab sheet before the control panel, which asks for the
// current tab.
void CMyPellamDlg::BuildSkin() {
    setMinimumSize(kMinWindowWidth, kMinWindowHeight);
    resize(kMinWindowWidth, kMinWindowHeight);

    m_pMenu = new CLogoMenuBar(this);
    m_pCommands = new CCommandTable(this);
    if (m_fnMenuBuilder) {
        // A builder replaces the whole default set below and gets the window with an empty menu
        // bar and command table ready for use.
        m_fnMenuBuilder(*this);
    } else {
        MenuPopup(0)->addAction(m_pCommands->Add(ID_APP_EXIT, MenuText(kMenuId, ID_APP_EXIT), [this] { OnAppExit(); }));
        MenuPopup(1)->addAction(m_pCommands->Add(ID_LANGUAGE, MenuText(kMenuId, ID_LANGUAGE), [this] { OnLanguage(); }));
        MenuPopup(3)->addAction(m_pCommands->Add(ID_APP_ABOUT, MenuText(kMenuId, ID_APP_ABOUT), [this] { OnAppAbout(); }));
        // The menu's builder routes full screen to OnFullScreen and LeaveFullScreen itself.
        auto fullScreenUpdate = [this](CCmdUI& ui) { ui.Enable(FullScreenCommandEnabled(m_nPlayState.load())); };
        // These two are added to the table without a menu entry; F11 in keyPressEvent runs the
        // first of them by its id.
        m_pCommands->Add(ID_FULL_SCREEN, LoadText(IDS_TIP_FULL_SCREEN), [this] { OnFullScreen(ID_FULL_SCREEN); },
                         fullScreenUpdate);
        m_pCommands->Add(ID_FULL_SCREEN2, LoadText(IDS_TIP_FULL_SCREEN), [this] { OnFullScreen(ID_FULL_SCREEN2); },
                         fullScreenUpdate);
    }

    m_pClient = new QWidget(this);
    m_pClient->setObjectName(QStringLiteral("client"));
    // Resizes of the client area, not of the dialog, drive the layout, because the menu bar has
    // already been taken off its height.
    m_pClient->installEventFilter(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->setMenuBar(m_pMenu);
    outer->addWidget(m_pClient, 1);

    // The logo painted over the menu bar's row at the right.
    if (auto* bar = dynamic_cast<CLogoMenuBar*>(m_pMenu)) bar->SetLogo(SkinArt::Picture(298, devicePixelRatioF()));

    // A toolbar that cannot be built leaves the rest of the skin in place.
    m_pToolBar = new CMainToolBar(m_pClient);
    if (!m_pToolBar->Create(*m_pCommands)) m_pToolBar->hide();
    m_Controls[LAYOUT_TOOLBAR] = m_pToolBar;

    auto* rule = new QFrame(m_pClient);
    rule->setObjectName(QStringLiteral("rule1118"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    m_Controls[1118] = rule;

    // The screen is a member, not a heap child: its own destructor takes it out of the parent
    // before Qt deletes the remaining children.
    m_Screen.setParent(m_pClient);
    // Lifts the 320 x 240 minimum from the constructor, which would override the sizes the layout
    // computes.
    m_Screen.setMinimumSize(0, 0);
    m_Controls[1115] = &m_Screen;

    m_pSheet = new CMyPropertySheet(m_pClient);
    m_pTabSheet = m_pSheet;
    m_pTabSheet->setObjectName(QStringLiteral("sheet"));
    for (uint32_t page : {439u, 294u, 442u}) {
        // Placeholders that hold the tab captions; SetLeftPage later swaps in the real pages and
        // keeps those captions.
        auto* blank = new CPageBase(page, m_pTabSheet);
        m_pTabSheet->addTab(blank, blank->CaptionText());
    }
    COwnerDrawTabCtrl* tabs = m_pSheet->TabCtrl();
    tabs->SetImages(SkinArt::Picture(130, devicePixelRatioF()));
    QFont tabFont(QStringLiteral("Verdana"));
    tabFont.setPixelSize(11);
    tabs->setFont(tabFont);
    tabs->SetBackColor(SkinRgb(240, 240, 240));
    tabs->SetPaintMode(2);
    COwnerDrawTabCtrl::SetLook(true, 31);
    m_Controls[LAYOUT_SHEET] = m_pSheet;
    // Connected after the tabs are added, since the first addTab already changes the current index
    // and UpdateControlPanel needs the event list made below. Passing the stored pad state back
    // leaves it unchanged.
    connect(m_pTabSheet, &QTabWidget::currentChanged, this, [this](int) { UpdateControlPanel(m_bPadEnabled); });

    BuildControlPanel();

    m_pStatusText = new QLabel(m_pClient);
    m_pStatusText->setObjectName(QStringLiteral("static1030"));
    m_pStatusText->setEnabled(false);
    m_Controls[1030] = m_pStatusText;
    auto* hidden = new QLabel(m_pClient);
    hidden->setObjectName(QStringLiteral("static1177"));
    // ShowSkinParts skips 1177 and 1030 by id, so leaving full screen does not bring these labels
    // up.
    hidden->hide();
    m_Controls[1177] = hidden;
}

void CMyPellamDlg::BuildControlPanel() {
    // Panels first: they lie under the buttons.
    auto* pad = new CSkinPicture(1131, 306, m_pClient);
    // In the slots of the FOCUS label (1298), above and below it, in panel coordinates.
    pad->m_Labels = {{QRect(36, 80, 44, 16), LoadText(IDS_PAD_ZOOM)}, {QRect(36, 133, 44, 16), LoadText(IDS_PAD_IRIS)}};
    m_Controls[1131] = pad;
    m_Controls[1278] = new CSkinPicture(1278, 319, m_pClient);
    m_Controls[1279] = new CSkinPicture(1279, 320, m_pClient);
    m_Controls[1280] = new CSkinPicture(1280, 321, m_pClient);

    const QString splitName = LoadText(IDS_BUTTON_SPLIT);
    const std::map<int, QString> names = {
        {1071, LoadText(IDS_BUTTON_NEXT_RECORDING)}, {1078, LoadText(IDS_BUTTON_PREV_RECORDING)},
        {4, LoadText(IDS_BUTTON_STOP)},             {7, LoadText(IDS_BUTTON_PAUSE)},
        {1187, LoadText(IDS_PAD_ZOOM) + " +"},       {1188, LoadText(IDS_PAD_ZOOM) + " -"},
        {1189, LoadText(IDS_PAD_FOCUS) + " +"},      {1190, LoadText(IDS_PAD_FOCUS) + " -"},
        {1192, LoadText(IDS_PAD_IRIS) + " +"},       {1193, LoadText(IDS_PAD_IRIS) + " -"},
        {1298, LoadText(IDS_PAD_FOCUS)},             {1191, LoadText(IDS_PAD_TILT_UP)},
        {1195, LoadText(IDS_PAD_TILT_DOWN)},         {1197, LoadText(IDS_PAD_PAN_LEFT)},
        {1196, LoadText(IDS_PAD_PAN_RIGHT)},         {1259, LoadText(IDS_PAD_SET)},
        {1260, LoadText(IDS_PAD_MOVE)},              {1262, LoadText(IDS_PAD_TOUR)},
    };
    // Indexed by the distance from ID_SPLIT1, so the split ids must be consecutive and in this
    // order: ID_SPLIT1 + 2 gives 9 cells.
    static constexpr int kSplitCells[] = {1, 4, 9, 16, 36, 64};
    for (const SkinButtonDef& def : kSkinButtons) {
        auto* b = new CSkinButton(def.id, m_pClient);
        b->LoadBitmaps(def.normal, def.pressed, def.normal);
        if (def.id >= ID_SPLIT1 && def.id <= ID_SPLIT64) {
            const int cells = kSplitCells[def.id - ID_SPLIT1];
            b->setAccessibleName(FormatText(IDS_BUTTON_SPLIT, cells));
            b->setToolTip(b->accessibleName());
            connect(b, &QAbstractButton::clicked, this, [this, cells] { OnSplit(cells); });
        } else {
            // at() throws for an id without a name, so a new button in the table needs a new line
            // in the map above.
            b->setAccessibleName(names.at(def.id));
            b->setToolTip(names.at(def.id));
        }
        if (def.id == 1298 || def.id == 1259 || def.id == 1260 || def.id == 1262) b->SetCaption(names.at(def.id));
        m_SkinButtons.push_back(b);
        m_Controls[def.id] = b;
    }
    (void)splitName;

    m_pPositionSlider = new CImageSlider(1043, m_pClient);
    m_pSpeedSlider = new CImageSlider(1271, m_pClient);
    // Slider messages go through the sink into the window's event queue, so their handlers run
    // after the slider has finished its own mouse handling.
    auto post = [this](uint32_t msg, uintptr_t w, intptr_t l) { m_Sink.PostMessage(msg, w, l); };
    // The position slider runs from 0 to 100 and the speed slider from -5 to 5, so the shared
    // start at 0 is the left end of one and the middle of the other.
    for (auto [slider, channel, thumb, pressed, lo, hi, name] :
         {std::tuple{m_pPositionSlider, 223, 226, 225, 0, 100, IDS_SLIDER_POSITION},
          std::tuple{m_pSpeedSlider, 337, 338, 336, -5, 5, IDS_SLIDER_SPEED}}) {
        slider->SetPostFunction(post);
        slider->SetStretchChannel(true);
        slider->SetChannelBitmaps(channel);
        slider->SetThumbBitmaps(thumb, pressed);
        slider->SetMargins(0, 0, 0, 0);
        slider->SetRange(lo, hi);
        slider->SetPos(0);
        slider->setAccessibleName(LoadText(name));
        m_Controls[slider->Id()] = slider;
    }
    m_pSpeedSlider->resize(160, 18);
    m_pPositionSlider->setCursor(Qt::UpArrowCursor);
    // Playback moves the slider and asks whether the user is dragging it through these functions;
    // both use the pointer unchecked and rely on the slider made above.
    m_Playback.SetSliderControl([this](int pos) { m_pPositionSlider->SetPos(pos); },
                                [this] { return m_pPositionSlider->IsDragging(); });
    EnablePositionSlider(false);

    m_pPresetCombo = new QComboBox(m_pClient);
    m_pPresetCombo->setObjectName(QStringLiteral("combo1275"));
    // The entries start at 1 while the index starts at 0: preset 5 is index 4.
    for (int i = 1; i <= 99; ++i) m_pPresetCombo->addItem(QString::number(i));
    m_pPresetCombo->setCurrentIndex(0);
    m_pPresetCombo->setAccessibleName(LoadText(IDS_PAD_PRESET_NUMBER));
    m_Controls[1275] = m_pPresetCombo;

    m_pEventList = new CSkinListCtrl(m_pClient);
    m_pEventList->setAccessibleName(LoadText(IDS_EVENT_LIST_NAME));
    // The event list's columns are set up with its rows; until then a blank header.
    m_pEventList->setHeaderLabels({QString()});
    m_pEventList->InitScrollBars();
    m_Controls[1261] = m_pEventList;
    // A list supplied before the skin was built was only remembered; its placement is completed
    // here.
    if (m_pEventListView) SetEventList(m_pEventListView);
}

void CMyPellamDlg::SetEventList(QWidget* list) {
    // The event side's list takes the place of control 1261.
    m_pEventListView = list;
    // Before the skin exists the pointer is just stored, and BuildControlPanel calls again once
    // the client area is there.
    if (!m_pClient || !list) return;
    list->setParent(m_pClient);
    // The built-in list is hidden, not deleted, because other methods still compare control 1261
    // with it to tell which list is in use.
    m_pEventList->hide();
    if (m_pEventList->HBar()) {
        m_pEventList->HBar()->hide();
        m_pEventList->VBar()->hide();
    }
    m_Controls[1261] = list;
    list->show();
    // Before the first layout there is nothing to redo: the coming one finds the new list in the
    // map.
    if (m_bLayoutDone) LayoutControls();
}

// Computed afresh from the client's present size, so it does not depend on an earlier
// LayoutControls; an empty rectangle means the client area is not built yet.
QRect CMyPellamDlg::PagePlace(int place) const {
    if (!m_pClient) return {};
    const LayoutRect r = computeLayout(m_pClient->width(), m_pClient->height(),
                                       m_App.Settings().GetProfileString("User Set", "Language"))
                             .Of(place);
    return QRect(r.x, r.y, r.w, r.h);
}

QWidget* CMyPellamDlg::Control(int id) const {
    auto it = m_Controls.find(id);
    return it == m_Controls.end() ? nullptr : it->second;
}

void CMyPellamDlg::LayoutControls() {
    if (!m_pClient) return;
    const int W = m_pClient->width(), H = m_pClient->height();
    // In full screen the video screen takes the whole client area and the other controls, hidden
    // by then, keep their old places until LeaveFullScreen lays them out again.
    if (m_bFullScreen.load()) {
        m_Screen.setGeometry(0, 0, W, H);
        return;
    }
    const MainLayout layout = computeLayout(W, H, m_App.Settings().GetProfileString("User Set", "Language"));
    for (const LayoutEntry& e : layout.entries) {
        if (e.nId == LAYOUT_TOOLBAR) {
            LayoutRect r = e.rc;
            // The toolbar gets a fixed height of 22 whatever the layout says; position and width
            // are taken from the entry.
            r.h = 22;
            Place(m_pToolBar, r);
            continue;
        }
        if (e.nId == 1043) {
            // Its settings again (position 0), then its new drawing size.
            m_pPositionSlider->SetRange(0, 100);
            m_pPositionSlider->SetPos(0);
            m_pPositionSlider->SetSize(e.rc.w, 18);
        }
        // Entries without a widget in the map are passed over, so the layout may name controls
        // this window does not have.
        if (QWidget* w = Control(e.nId)) Place(w, e.rc);
    }
    // Set before UpdateControlPanel, which places the event list on the first tab only once this
    // flag is true.
    m_bLayoutDone = true;
    UpdateControlPanel(m_bPadEnabled);
    // The pictures lie under the buttons and the strip under the slider.
    for (int id : {1131, 1280, 1279, 1278}) Control(id)->lower();
    m_pPositionSlider->raise();
}

// May be called from a worker: the call is then queued to the window's thread and returns before
// anything has changed.
void CMyPellamDlg::UpdateControlPanel(int padEnabled) {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, padEnabled] { UpdateControlPanel(padEnabled); }, Qt::QueuedConnection);
        return;
    }
    // Stored even when the return below is taken, so a change made in full screen takes effect
    // when LeaveFullScreen lays the window out again.
    m_bPadEnabled = padEnabled != 0;
    if (!m_pClient || m_bFullScreen.load()) return;
    // Tab 0 is the one without playback controls; each other tab shows them.
    const bool playback = m_pTabSheet && m_pTabSheet->currentIndex() != 0;
    for (int id : PlaybackControlIds())
        if (QWidget* w = Control(id)) w->setVisible(playback);
    QWidget* eventList = Control(1261);
    // The list's rectangle depends on the tab as well as the window size, so it is set again at
    // each call and not only by the layout.
    if (m_bLayoutDone || playback) {
        eventList->setGeometry([&] {
            const LayoutRect r = EventListRect(m_pClient->width(), m_pClient->height(), playback);
            return QRect(r.x, r.y, r.w, r.h);
        }());
    }
    // An event list supplied from outside looks after its own scroll bars; only the built-in one
    // is adjusted here.
    if (eventList == m_pEventList) {
        m_pEventList->PositionScrollBars();
        m_pEventList->viewport()->update();
    }
    // Without a session the permission is 0, and PadEnabled decides from that and the stored
    // request whether the pad can be used.
    const int permission = m_Hooks.pSession ? m_Hooks.pSession->GetUnitPermission() : 0;
    const bool pad = PadEnabled(m_bPadEnabled, permission);
    for (int id : PadControlIds())
        if (QWidget* w = Control(id)) w->setEnabled(pad);
}

void CMyPellamDlg::EnablePositionSlider(bool enable) {
    if (!m_pPositionSlider) return;
    // Search jobs call this from the engine's worker, and a widget may only be changed on its own
    // thread.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, enable] { EnablePositionSlider(enable); }, Qt::QueuedConnection);
        return;
    }
    m_pPositionSlider->setEnabled(enable);
}

// Collects the window's state into one snapshot and leaves the decision to DecideSplit; if that
// refuses, nothing has been touched yet, not even the cursor.
void CMyPellamDlg::OnSplit(int cells) {
    SplitFacts facts;
    facts.bSearchRunning = m_bSearchRunning.load();
    facts.nCurrentDivision = m_Screen.GetDivision();
    facts.viewMode = m_nViewMode.load();
    facts.bPlaybackActive = IsPlaybackActive();
    facts.bLocalPlayback = IsLocalPlayback();
    facts.bHasEngine = m_Playback.Reader() != nullptr;
    const SplitAction a = DecideSplit(cells, facts);
    if (!a.bApply) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_Screen.SetDivision(cells, 1);
    // The new division is already set here, so requests made after the reset are for the cells now
    // on screen.
    if (a.bResetChannelRequests && m_Hooks.pStreams) m_Hooks.pStreams->ResetChannelRequests();
    if (a.bResetFrameRing && m_Playback.Reader()) m_Playback.Reader()->ResetFrameRing();
    QApplication::restoreOverrideCursor();
    // The streams settle on the new cells before the redraw; the window goes on meanwhile.
    QTimer::singleShot(kSplitSettleMs, this, [this] { m_Screen.RefreshScreen(); });
}

// Showing makes even the playback controls of a hidden group visible; the LayoutControls call that
// follows in LeaveFullScreen hides them again through UpdateControlPanel.
void CMyPellamDlg::ShowSkinParts(bool show) {
    m_pMenu->setVisible(show);
    for (auto& [id, w] : m_Controls)
        if (w != &m_Screen && id != 1030 && id != 1177) w->setVisible(show);
    // The built-in list's scroll bars are separate widgets outside the map, so they need their own
    // switch.
    if (Control(1261) == m_pEventList && m_pEventList->HBar()) {
        m_pEventList->HBar()->setVisible(show);
        m_pEventList->VBar()->setVisible(show);
    }
}

void CMyPellamDlg::OnFullScreen(int) {
    if (FullScreenRefused(m_nPlayState.load())) {
        ::ShowMessageBox(this, LoadText(IDS_CANNOT_CHANGE_DISPLAY_MODE));
        return;
    }
    if (m_bFullScreen.load()) return;
    // Taken before the switch; for a maximised window this is the size it would have when
    // restored.
    m_rcWindow = normalGeometry();
    // Set before showFullScreen, whose resize runs the event filter: the layout then fills the
    // client with the screen, and SaveWindowSize does not store the full-screen size.
    m_bFullScreen.store(true);
    ShowSkinParts(false);
    showFullScreen();
    LayoutControls();
    // The drawing buffer has to match the new size before the screen is refreshed.
    m_Screen.InitMemoryDC(0);
    m_Screen.RefreshScreen();
    if (m_bConnected.load() && m_nViewMode.load() == VIEW_LIVE && m_Hooks.pStreams)
        m_Hooks.pStreams->ResetChannelRequests();
    // The control that had the focus may now be hidden; with the focus here, Esc and F11 reach
    // keyPressEvent.
    setFocus();
}

void CMyPellamDlg::LeaveFullScreen() {
    if (!m_bFullScreen.load()) return;
    // Cleared before showNormal, so that the resize it causes uses the normal layout again.
    m_bFullScreen.store(false);
    showNormal();
    if (m_rcWindow.isValid()) setGeometry(m_rcWindow);
    ShowSkinParts(true);
    LayoutControls();
    m_Screen.InitMemoryDC(0);
    m_Screen.RefreshScreen();
    if (m_bConnected.load() && m_nViewMode.load() == VIEW_LIVE && m_Hooks.pStreams)
        m_Hooks.pStreams->ResetChannelRequests();
}

void CMyPellamDlg::SaveWindowSize() {
    // Only the normal geometry: never a minimised, maximised or full-screen size.
    if (m_bFullScreen.load() || isMinimized() || isMaximized() || isFullScreen() || !isVisible()) return;
    int w = width(), h = height();
    // Clamped before the comparison, so a value below the minimum is neither compared nor written.
    ClampWindowSize(w, h);
    CSettingsStore& settings = m_App.Settings();
    // Called at each resize, so a value is written only when it differs: dragging the right edge
    // writes Width and leaves Height alone. A missing value reads as 0 and is therefore written.
    if (settings.GetProfileInt("User Set", "Width", 0) != w) settings.WriteProfileInt("User Set", "Width", w);
    if (settings.GetProfileInt("User Set", "Height", 0) != h) settings.WriteProfileInt("User Set", "Height", h);
}

bool CMyPellamDlg::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_pClient && e->type() == QEvent::Resize) {
        // The layout gives the screen its new size first; the buffer and the refresh after it
        // depend on that size.
        LayoutControls();
        m_Screen.InitMemoryDC(0);
        m_Screen.RefreshScreen();
        if (m_bConnected.load() && m_nViewMode.load() == VIEW_LIVE && m_Hooks.pStreams && m_bLayoutDone)
            m_Hooks.pStreams->ResetChannelRequests();
        SaveWindowSize();
    }
    return QDialog::eventFilter(watched, e);
}

void CMyPellamDlg::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // Maximising and restoring end up here too; the state checks in SaveWindowSize let only a
    // normal window through.
    if (e->type() == QEvent::WindowStateChange) SaveWindowSize();
}

// Creates the popup at its first request and returns the same one afterwards; null for an index
// out of range or before the menu bar exists.
QMenu* CMyPellamDlg::MenuPopup(int index) {
    if (!m_pMenu || index < 0 || index >= kMenuPopups) return nullptr;
    if (!m_pPopups[index]) {
        auto* popup = new QMenu(MenuText(kMenuId, CLanguageFile::PopupKey(index)), m_pMenu);
        // Keep the popups in their menu order whatever order they are made in.
        QAction* before = nullptr;
        // Looks for the nearest later popup already made. With 0, 1 and 3 present, making 2
        // inserts it before 3; with nothing later, before stays null and the popup goes to the
        // end.
        for (int i = index + 1; i < kMenuPopups && !before; ++i)
            if (m_pPopups[i]) before = m_pPopups[i]->menuAction();
        m_pMenu->insertMenu(before, popup);
        m_pPopups[index] = popup;
        if (m_pCommands) m_pCommands->WatchPopup(popup);
    }
    return m_pPopups[index];
}

// Looks at the popups' direct actions, not into submenus, and matches the id kept in each action's
// data; separators and actions without data are skipped.
QAction* CMyPellamDlg::FindMenuCommand(int id) const {
    for (QMenu* popup : m_pPopups) {
        if (!popup) continue;
        for (QAction* a : popup->actions())
            if (a->data().isValid() && a->data().toInt() == id) return a;
    }
    return nullptr;
}

void CMyPellamDlg::EnableMenuCommand(int id, bool enable) {
    if (QAction* a = FindMenuCommand(id)) a->setEnabled(enable);
}

// The page must be complete and non-null; the tab sheet takes ownership of it.
void CMyPellamDlg::SetLeftPage(int tab, QWidget* page) {
    if (!m_pTabSheet || !page || tab < 0 || tab >= m_pTabSheet->count()) return;
    QString title = m_pTabSheet->tabText(tab);
    QWidget* old = m_pTabSheet->widget(tab);
    m_pTabSheet->removeTab(tab);
    // removeTab takes the page out of the sheet without deleting it, so the old one is deleted
    // here.
    delete old;
    m_pTabSheet->insertTab(tab, page, title);
}

intptr_t CMyPellamDlg::OnStartupLogin() {
    ++m_nStartupLogins;
    // The Login dialog comes up on its own, not under the splash.
    if (CSplashWindow* splash = CSplashWindow::Current()) splash->HideSplashScreen();
    // The login dialog's owner forgets a log-in that was cancelled.
    if (m_fnLoginDialog) m_fnLoginDialog(*this);
    const ISessionState* session = m_Hooks.pSession;
    // Asked after the login dialog has closed, so it reflects that log-in; without a session the
    // command is disabled.
    EnableMenuCommand(ID_ADD_USER, session && session->IsAdminLoggedIn() && session->IsLoggedIn());
    if (m_pTabSheet) m_pTabSheet->setCurrentIndex(0);
    return 1;
}

void CMyPellamDlg::OnDestroy() {
    // Both DoModal and the destructor come here; the flag makes the shutdown steps run once.
    if (m_bDestroyed) return;
    m_bDestroyed = true;
    // From here on the workers draw nothing and the render thread ends.
    m_bHasWindow.store(false);
    m_Shutdown.OnDestroy();
    m_RepaintTimer.stop();
}

void CMyPellamDlg::customEvent(QEvent* e) {
    if (e->type() != CPostedMessageEvent::EventType()) {
        QDialog::customEvent(e);
        return;
    }
    auto* msg = static_cast<CPostedMessageEvent*>(e);
    // Handled before the table is searched, so a handler registered for this message would not be
    // called.
    if (msg->Message() == WM_STARTUP_LOGIN) {
        OnStartupLogin();
        return;
    }
    auto it = m_Handlers.find(msg->Message());
    // The LParam is taken from the event only when a handler exists to receive it; a message
    // without one ends here.
    if (it != m_Handlers.end()) it->second(msg->WParam(), msg->TakeLParam());
}

void CMyPellamDlg::timerEvent(QTimerEvent* e) {
    if (e->timerId() == m_RepaintTimer.timerId()) {
        OnTimer();
        return;
    }
    QDialog::timerEvent(e);
}

void CMyPellamDlg::OnTimer() {
    // The render thread draws off screen; this shows it.
    m_Screen.update();
    // The cursor over the screen: a cross where a search area can be drawn,
    // our play cursor while something plays.
    const ScreenCursor kind = CanSelectSearchArea() ? ScreenCursor::Cross
                              : IsPlaybackActive()  ? ScreenCursor::Play
                                                    : ScreenCursor::Arrow;
    // This runs at every repaint tick, so the cursor is set only when its kind changes. Where a
    // search area can be drawn the cross wins even while something plays.
    if (kind != m_ScreenCursor) {
        m_ScreenCursor = kind;
        if (kind == ScreenCursor::Play)
            m_Screen.setCursor(SkinArt::Cursor(IDC_PLAY_CURSOR, devicePixelRatioF()));
        else
            m_Screen.setCursor(kind == ScreenCursor::Cross ? Qt::CrossCursor : Qt::ArrowCursor);
    }
}

void CMyPellamDlg::keyPressEvent(QKeyEvent* e) {
    // F11 and Esc leave full screen; F11 enters it through the command's rules.
    if (m_bFullScreen.load() && (e->key() == Qt::Key_Escape || e->key() == Qt::Key_F11)) {
        LeaveFullScreen();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_F11) {
        // Going through the table applies the command's own enable rule, which a direct call to
        // OnFullScreen would skip.
        if (m_pCommands) m_pCommands->Execute(ID_FULL_SCREEN);
        e->accept();
        return;
    }
    // Esc never closes the main window.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Once OnDestroy has cleared the flag, a late call from the render side leaves the screen alone.
void CMyPellamDlg::OnRenderPaused() {
    if (m_bHasWindow.load()) m_Screen.ClearFrameBuffers();
}

void CMyPellamDlg::OnAppAbout() {
    CAboutDlg dlg(this);
    dlg.exec();
}

void CMyPellamDlg::OnLanguage() {
    CLanguageDlg dlg(0, m_App, this);
    dlg.exec();
}

void CMyPellamDlg::OnAppExit() {
    // Takes the same way out as the window's close button, so both meet the same close handling.
    close();
}

void CMyPellamDlg::ShowEngineMessage(int stringId, MessageIcon icon, const std::string& arg) {
    // The text is built on the calling thread and copied into the queued call, so arg need not
    // outlive this function.
    const QString text = FormatText(static_cast<uint32_t>(stringId), arg);
    // Queued to this window: dropped with it when it is gone.
    QMetaObject::invokeMethod(
        this, [this, text, icon] { ::ShowMessageBox(this, text, icon); }, Qt::QueuedConnection);
}

// On the screen's own thread the picture is painted before this returns; from another thread the
// repaint is queued, and the caller must not count on it being done.
void CMyPellamDlg::RedrawScreenNow() {
    if (QThread::currentThread() == m_Screen.thread()) {
        m_Screen.repaint();
        return;
    }
    QMetaObject::invokeMethod(
        &m_Screen, [this] { m_Screen.repaint(); }, Qt::QueuedConnection);
}
