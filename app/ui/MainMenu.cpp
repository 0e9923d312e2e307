/*
 * Fills the main window's menus and the tray menu from its command table and carries out the
 * commands behind them. Attach hands BuildMenu to the dialog and installs this object as event
 * filter on the dialog and on the application. Commands added through AddCommand work out their
 * enabled state from State whenever their update function runs. Handlers reach the window through
 * Dlg() and either call an entry point from m_Entries or do the work with a built-in dialog.
 * Mouse, wheel, key and close events arrive in eventFilter, where m_bExiting tells a real exit
 * from a close that only hides the window.
 */
#include "app/ui/MainMenu.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QWheelEvent>

#include "addressbook/AddressBook.h"
#include "app/MyPellamApp.h"
#include "app/PadButtons.h"
#include "app/ui/AboutDlg.h"
#include "app/ui/AddressBookLink.h"
#include "app/ui/DateDisplayDlg.h"
#include "app/ui/EventWatchLink.h"
#include "app/ui/ImageCommands.h"
#include "app/ui/LanguageDlg.h"
#include "app/ui/MyPellamDlg.h"
#include "app/ui/WatchPortDlg.h"
#include "platform/CommandIds.h"
#include "uikit/CommandTable.h"
#include "uikit/MessageBox.h"
#include "uikit/UiText.h"

namespace {
constexpr uint32_t kTrayMenuId = 353;
constexpr const char* kUserSet = "User Set";
// Negative asks the desktop; 0 forces "no tray" and a positive value forces "tray there".
int g_nTrayOverride = -1;
constexpr int kLiveTab = 0;
constexpr int kMediaTab = 2;

// A pad button's control id from its object name ("button1187").
int PadIdOf(QObject* o) {
    auto* button = qobject_cast<QAbstractButton*>(o);
    if (!button) return 0;
    const QString name = button->objectName();
    if (!name.startsWith(QLatin1String("button"))) return 0;
    bool ok = false;
    const int id = name.mid(6).toInt(&ok);
    // 0 stands for "not a pad button": "button1187" gives 1187 if the rule accepts that id, while
    // "button12x" fails in toInt and gives 0.
    return ok && IsPadDirectionButton(id) ? id : 0;
}
}  // namespace

CMainMenu::CMainMenu(CAddressBookLink& accounts, CEventWatchLink* events, Entries entries)
    : m_Accounts(accounts), m_pEvents(events), m_Entries(std::move(entries)) {}

CMainMenu::~CMainMenu() {
    // qApp is null when the application object went first.
    if (qApp) qApp->removeEventFilter(this);
    RemoveTrayIcon();
}

CMyPellamDlg* CMainMenu::Dlg() const {
    // Null before Attach as well, and after the window is gone, since the QPointer clears itself.
    return qobject_cast<CMyPellamDlg*>(m_pDlgObject.data());
}

void CMainMenu::SetTrayAvailableOverride(int available) {
    g_nTrayOverride = available;
}

bool CMainMenu::TrayAvailable() {
    if (g_nTrayOverride >= 0) return g_nTrayOverride != 0;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void CMainMenu::Attach(CMyPellamDlg& dlg) {
    m_pDlgObject = &dlg;
    // The lambda captures this, so this object must still be alive when the dialog calls it.
    dlg.SetMenuBuilder([this](CMyPellamDlg& d) { BuildMenu(d); });
    // The tray icon and its menu go with the window.
    connect(&dlg, &QObject::destroyed, this, [this] {
        // The icon is owned here and has to be deleted; the menu is a child of the dialog, so only
        // the pointer is cleared. Qt sends destroyed before it deletes the children, so the icon
        // goes before the menu it refers to.
        m_pTray.reset();
        m_pTrayMenu = nullptr;
        m_bInTray = false;
    });
    // With both filters in place, an event for the dialog that the application filter lets through
    // reaches eventFilter a second time. What is done there must bear being repeated.
    dlg.installEventFilter(this);
    // The wheel and the pad are taken before any control sees them.
    qApp->installEventFilter(this);
}

MenuState CMainMenu::State() const {
    MenuState s;
    // Without a window the rules get a default MenuState.
    if (!Dlg()) return s;
    s = MenuStateOf(*Dlg());
    CAddressBook& book = m_Accounts.Book();
    // The rest is a snapshot, but this points at the live book, so a MenuState should be used at
    // once and not stored.
    s.pSession = &book;
    for (const ConnSite& site : book.m_ConnSiteArray)
        if (site.watchFlag) s.bAnyWatch = true;
    SearchHit hit;
    // Only the return value matters: if hit 0 can be had, there are results to show.
    s.bSearchHitsReady = Dlg()->Playback().GetSearchHit(0, hit);
    return s;
}

// Puts a command in the dialog's table with its text from the menu resource. The update function
// takes a new State each time, so no enabled or checked flag has to be kept in step by hand. With
// a null popup the command exists without a menu item. Needs a live Dlg().
void CMainMenu::AddCommand(QMenu* popup, int id, std::function<void()> run) {
    CCommandTable* table = Dlg()->Commands();
    QAction* a = table->Add(id, MenuText(CMyPellamDlg::kMenuId, id), std::move(run), [this, id](CCmdUI& ui) {
        const MenuState s = State();
        ui.Enable(enabled(id, s));
        if (checkable(id)) ui.SetCheck(checked(id, s));
    });
    if (popup) popup->addAction(a);
}

void CMainMenu::BuildMenu(CMyPellamDlg& dlg) {
    QMenu* file = dlg.MenuPopup(0);
    QMenu* setup = dlg.MenuPopup(1);
    QMenu* security = dlg.MenuPopup(2);
    QMenu* help = dlg.MenuPopup(3);
    auto call = [](const std::function<void()>& fn) {
        // Holds a reference to the entry itself, not a copy, so an entry set later through
        // EntryPoints() still takes effect. For that reason call() may only be given members of
        // m_Entries, never a temporary.
        return [&fn] {
            if (fn) fn();
        };
    };
    AddCommand(file, ID_FILE_OPEN, call(m_Entries.fileOpen));
    AddCommand(file, ID_FILE_CLOSE, call(m_Entries.fileClose));
    file->addSeparator();
    // Log In: its text follows the session (the accounts' link updates it).
    dlg.Commands()->Add(
        ID_LOG_IN, LoadText(IDS_LOG_IN), [this] { m_Accounts.OnLogIn(); },
        [this](CCmdUI& ui) { ui.SetText(LoadText(m_Accounts.Book().IsLoggedIn() ? IDS_LOG_OUT : IDS_LOG_IN)); });
    // This command went straight into the table, so its action is put in the popup by hand. Its
    // update function changes only the text and asks no enabled() rule.
    file->addAction(dlg.Commands()->Action(ID_LOG_IN));
    file->addSeparator();
    AddCommand(file, ID_WATERMARK_PROOFER, [this] {
        if (m_Entries.watermarkProofer) m_Entries.watermarkProofer(Dlg());
    });
    AddCommand(file, ID_ANALYZE_HDD, call(m_Entries.analyzeHdd));
    // An unset entry falls back on the built-in command here, unlike those passed through call(),
    // which then do nothing.
    AddCommand(file, ID_PRINT_IMAGE, [this] {
        if (m_Entries.printImage) m_Entries.printImage(Dlg());
        else CImageCommands::OnPrintImage(*Dlg());
    });
    AddCommand(file, ID_SAVE_IMAGE, [this] {
        if (m_Entries.saveImage) m_Entries.saveImage(Dlg());
        else CImageCommands::OnSaveImage(*Dlg());
    });
    AddCommand(file, ID_MAKE_VIDEO_CLIP, call(m_Entries.makeVideoClip));
    AddCommand(file, ID_SEARCH_RESULTS, call(m_Entries.searchResults));
    file->addSeparator();
    AddCommand(file, ID_APP_EXIT, [this] { OnAppExit(); });

    AddCommand(setup, ID_AUTO_REPEAT, [this] { OnAutoRepeat(); });
    AddCommand(setup, ID_WATERMARK, [this] { OnWatermark(); });
    AddCommand(setup, ID_SETUP_PRINTER, [this] { OnSetupPrinter(); });
    setup->addSeparator();
    AddCommand(setup, ID_SETUP_UNIT, [this] { OnSetupUnit(); });
    AddCommand(setup, ID_SETUP_SITE, [this] { OnSetupSite(); });
    setup->addSeparator();
    AddCommand(setup, ID_DOWNLOAD_LOCATION, [this] { OnDownloadLocation(); });
    AddCommand(setup, ID_DATE_DISPLAY, [this] { OnDateDisplay(); });
    AddCommand(setup, ID_REMOTE_DOWNLOAD, [this] { OnRemoteDownload(); });
    AddCommand(setup, ID_LANGUAGE, [this] { OnLanguage(); });
    AddCommand(setup, ID_WATCH_PORT_CHANGE, [this] { WatchPortChange(); });
    AddCommand(setup, ID_FULL_SCREEN2, [this] { OnFullScreen(true); });

    // The rule is asked again at the moment the command runs, because the item's last update may
    // be older than the present log-in state.
    AddCommand(security, ID_ADD_USER, [this] {
        if (m_Entries.addUser && State().pSession && enabled(ID_ADD_USER, State()))
            m_Entries.addUser(Dlg(), m_Accounts.Book());
    });
    AddCommand(security, ID_CHANGE_PASSWORD, [this] {
        if (m_Entries.changePassword && enabled(ID_CHANGE_PASSWORD, State()))
            m_Entries.changePassword(Dlg(), m_Accounts.Book());
    });
    AddCommand(security, ID_USER_MANAGEMENT, [this] {
        if (m_Entries.userManagement && enabled(ID_USER_MANAGEMENT, State()))
            m_Entries.userManagement(Dlg(), m_Accounts.Book());
    });
    AddCommand(security, ID_USER_PERMISSION, [this] { OnUserPermission(); });

    AddCommand(help, ID_APP_ABOUT, [this] { OnAppAbout(); });

    // Commands of the toolbar and the keys, in no menu.
    AddCommand(nullptr, ID_FULL_SCREEN, [this] { OnFullScreen(false); });
    // A toolbar id triggers the action of its menu command, so both run the same handler. The
    // target is looked up at each trigger, and a missing one is skipped.
    auto alias = [this](int id, int target) {
        AddCommand(nullptr, id, [this, target] {
            if (QAction* a = Dlg()->Commands()->Action(target)) a->trigger();
        });
    };
    alias(ID_TOOLBAR_OPEN, ID_FILE_OPEN);
    alias(ID_TOOLBAR_SAVE_IMAGE, ID_SAVE_IMAGE);
    alias(ID_TOOLBAR_PRINT, ID_PRINT_IMAGE);
    alias(ID_TOOLBAR_SETUP_UNIT, ID_SETUP_UNIT);
    alias(ID_TOOLBAR_SETUP_SITE, ID_SETUP_SITE);

    // The tray menu's first popup.
    m_pTrayMenu = new QMenu(MenuText(kTrayMenuId, -2), &dlg);
    m_pTrayMenu->setObjectName(QStringLiteral("menu353"));
    // Restore and Exit get no update function, so no rule of this class ever disables them.
    m_pTrayMenu->addAction(dlg.Commands()->Add(ID_TRAY_RESTORE, MenuText(kTrayMenuId, ID_TRAY_RESTORE),
                                               [this] { RestoreFromTray(); }));
    m_pTrayMenu->addAction(
        dlg.Commands()->Add(ID_TRAY_EXIT, MenuText(kTrayMenuId, ID_TRAY_EXIT), [this] { OnAppExit(); }));
    dlg.Commands()->WatchPopup(m_pTrayMenu);
}

// --- toggles and small handlers ---------------------------------------------

void CMainMenu::OnAutoRepeat() {
    Dlg()->m_bAutoRepeat = !Dlg()->m_bAutoRepeat.load();
}

void CMainMenu::OnWatermark() {
    Dlg()->m_bWatermark = !Dlg()->m_bWatermark.load();
}

void CMainMenu::OnSetupPrinter() {
    if (m_Entries.setupPrinter) {
        m_Entries.setupPrinter(Dlg());
        return;
    }
    CImageCommands::OnSetupPrinter(*Dlg());
}

void CMainMenu::OnSetupUnit() {
    CAddressBook& book = m_Accounts.Book();
    // The rule again: the command may come from elsewhere than the menu.
    if (book.CanAdminister() && m_Entries.unitDialog) m_Entries.unitDialog(Dlg(), book);
}

void CMainMenu::OnSetupSite() {
    CAddressBook& book = m_Accounts.Book();
    if (book.CanAdminister() && m_Entries.siteDialog) m_Entries.siteDialog(Dlg(), book);
}

void CMainMenu::OnDownloadLocation() {
    CMyPellamDlg& dlg = *Dlg();
    // The folder stays as it is while a local recording is playing; the user gets a message
    // instead of the chooser.
    if (dlg.IsLocalPlayback() && dlg.IsPlaybackActive()) {
        ShowMessageBox(&dlg, LoadText(IDS_NO_BACKUP_LOCATION), MessageIcon::Exclamation);
        return;
    }
    std::string chosen;
    bool ok = false;
    if (m_Entries.downloadLocation) {
        ok = m_Entries.downloadLocation(&dlg, dlg.GetFullPath(), chosen);
    } else {
        const QString folder = QFileDialog::getExistingDirectory(&dlg, MenuText(CMyPellamDlg::kMenuId, ID_DOWNLOAD_LOCATION),
                                                                 FromUtf8(dlg.GetFullPath()));
        ok = !folder.isEmpty();
        chosen = folder.toStdString();
    }
    // A cancelled chooser gives an empty folder, and an entry might report true with an empty
    // path; either way the old folder stays.
    if (!ok || chosen.empty()) return;
    dlg.SetFullPath(chosen);
    // Read back from the dialog, so the profile gets the path the dialog holds even if SetFullPath
    // changed it.
    dlg.App().Settings().WriteProfileString(kUserSet, "Full Path", dlg.GetFullPath());
    if (dlg.Hooks().pRecorded) dlg.Hooks().pRecorded->UpdateMediaTab();
}

void CMainMenu::OnDateDisplay() {
    CMyPellamDlg& dlg = *Dlg();
    CDateDisplayDlg date(&dlg);
    date.m_nDateType = dlg.App().GetDateType();
    // Anything but OK leaves both the application and the profile untouched.
    if (date.exec() != QDialog::Accepted) return;
    dlg.App().SetDateType(date.m_nDateType);
    dlg.App().Settings().WriteProfileInt(kUserSet, "Date Type", date.m_nDateType);
}

void CMainMenu::OnRemoteDownload() {
    if (!enabled(ID_REMOTE_DOWNLOAD, State())) return;
    if (m_Entries.remoteDownload) m_Entries.remoteDownload(Dlg());
    // The entry returns nothing, so the tab is refreshed even when the download was cancelled or
    // no entry is set.
    if (Dlg()->Hooks().pRecorded) Dlg()->Hooks().pRecorded->UpdateMediaTab();
}

void CMainMenu::OnUserPermission() {
    CAddressBook& book = m_Accounts.Book();
    if (!book.CanAdminister()) return;
    // Loaded before the dialog opens, so that it starts from the current table and not from an
    // earlier load.
    book.LoadUserPermissions();
    if (m_Entries.userPermission) m_Entries.userPermission(Dlg(), book);
}

void CMainMenu::OnLanguage() {
    CLanguageDlg dlg(0, Dlg()->App(), Dlg());
    dlg.exec();
}

void CMainMenu::OnAppAbout() {
    CAboutDlg dlg(Dlg());
    dlg.exec();
}

void CMainMenu::WatchPortChange() {
    // The events link is optional; without it the command does nothing.
    if (!m_pEvents || !enabled(ID_WATCH_PORT_CHANGE, State())) return;
    CWatchPortDlg port(Dlg());
    port.m_nPort = m_pEvents->Watch().WatchPort();
    if (port.exec() != QDialog::Accepted) return;
    m_pEvents->Watch().WatchPortChange(port.m_nPort);
}

// Switches to the opposite of m_bFullScreen, so one command both enters and leaves.
void CMainMenu::OnFullScreen(bool secondSize) {
    if (!Dlg()) return;
    CMyPellamDlg& dlg = *Dlg();
    const bool enter = !dlg.m_bFullScreen.load();
    // A fullScreen entry takes over completely. The flag is not changed on this path, so the entry
    // has to set m_bFullScreen itself, or the next call would ask to enter again.
    if (m_Entries.fullScreen) {
        m_Entries.fullScreen(enter, secondSize);
        return;
    }
    dlg.m_bFullScreen = enter;
    if (enter) {
        // Taken before showFullScreen; afterwards width() and height() would give the full-screen
        // size, and leaving could not bring the old one back.
        dlg.m_nSavedWidth = dlg.width();
        dlg.m_nSavedHeight = dlg.height();
        if (dlg.Menu()) dlg.Menu()->hide();
        dlg.showFullScreen();
    } else {
        if (dlg.Menu()) dlg.Menu()->show();
        dlg.showNormal();
        // Comes after showNormal so that it applies to the normal window; without a positive saved
        // size the window keeps what showNormal gives it.
        if (dlg.m_nSavedWidth > 0 && dlg.m_nSavedHeight > 0) dlg.resize(dlg.m_nSavedWidth, dlg.m_nSavedHeight);
    }
    dlg.activateWindow();
    dlg.setFocus();
}

void CMainMenu::OnAppExit() {
    if (!Dlg()) return;
    // Set before done(), so that a Close event from now on passes the filter and does not send the
    // window to the tray. Nothing in this class clears it again.
    m_bExiting = true;
    RemoveTrayIcon();
    // Ends the modal loop also while the window is hidden in the tray.
    Dlg()->done(QDialog::Rejected);
}

// --- tray --------------------------------------------------------------------

void CMainMenu::MinimizeToTray() {
    if (!Dlg()) return;
    CMyPellamDlg& dlg = *Dlg();
    // Only the size of a normal window is stored. A full-screen or minimized size would come back
    // in RestoreFromTray.
    if (!dlg.m_bFullScreen.load() && !dlg.isMinimized()) {
        dlg.App().Settings().WriteProfileInt(kUserSet, "Width", dlg.width());
        dlg.App().Settings().WriteProfileInt(kUserSet, "Height", dlg.height());
    }
    // True for both outcomes below; m_bInTray becomes true only when the window is really hidden
    // behind an icon.
    m_bMinimized = true;
    if (!TrayAvailable()) {
        // Without a tray a hidden window could never come back.
        dlg.showMinimized();
        return;
    }
    // Created at the first use and then kept: RemoveTrayIcon only hides it, so the signal is
    // connected once.
    if (!m_pTray) {
        m_pTray = std::make_unique<QSystemTrayIcon>(dlg.windowIcon());
        m_pTray->setContextMenu(m_pTrayMenu);
        QObject::connect(m_pTray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            // Trigger is a single click, so one click is enough to bring the window back.
            if (r == QSystemTrayIcon::DoubleClick || r == QSystemTrayIcon::Trigger) RestoreFromTray();
        });
    }
    m_pTray->setToolTip(FormatText(IDS_TRAY_TIP, DialogCaption(CMyPellamDlg::IDD)));
    // The icon appears before the window goes, so the user is never left without a way back.
    m_pTray->show();
    dlg.hide();
    m_bInTray = true;
}

void CMainMenu::RestoreFromTray() {
    if (!Dlg()) return;
    CMyPellamDlg& dlg = *Dlg();
    // 0 means that no size was stored; the window then keeps its present one.
    const int w = dlg.App().Settings().GetProfileInt(kUserSet, "Width", 0);
    const int h = dlg.App().Settings().GetProfileInt(kUserSet, "Height", 0);
    if (w > 0 && h > 0) dlg.resize(w, h);
    dlg.showNormal();
    if (QScreen* screen = dlg.screen()) {
        const QRect area = screen->availableGeometry();
        // The old position is not stored, so the window is centred in the area without taskbars.
        // In an area of 1920x1040 at (0, 0) the centre is (959, 519), and an 800x600 window goes
        // to (559, 219).
        dlg.move(area.center() - QPoint(dlg.width() / 2, dlg.height() / 2));
    }
    m_bMinimized = false;
    RemoveTrayIcon();
    dlg.raise();
    dlg.activateWindow();
}

void CMainMenu::RemoveTrayIcon() {
    // The object stays for the next MinimizeToTray; there may be none yet if the window never went
    // to the tray.
    if (m_pTray) m_pTray->hide();
    m_bInTray = false;
}

// --- keys, wheel, pad, close -------------------------------------------------

void CMainMenu::PadButton(int id, bool down) {
    if (!IsPadDirectionButton(id)) return;
    if (down) {
        // One press per hold: a second press before the release is not sent.
        if (m_nHeldPad != 0) return;
        CMyPellamDlg& dlg = *Dlg();
        // Asked only for a press. A release must go out even if the view or the tab has changed
        // meanwhile, or the ptz entry would never learn that the button is up.
        const bool live = dlg.GetViewMode() == VIEW_LIVE && dlg.IsConnected() && dlg.TabSheet() &&
                          dlg.TabSheet()->currentIndex() == kLiveTab;
        if (!live) return;
        // Set before the entry is called, so a press arriving while it runs is already refused.
        m_nHeldPad = id;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (m_Entries.ptz) m_Entries.ptz(id, true);
        QApplication::restoreOverrideCursor();
        return;
    }
    if (m_nHeldPad == 0) return;
    // The release goes to the button that was pressed, whatever is under the mouse now.
    const int held = m_nHeldPad;
    m_nHeldPad = 0;
    if (m_Entries.ptz) m_Entries.ptz(held, false);
}

void CMainMenu::ReleaseHeldPad() {
    if (m_nHeldPad != 0) PadButton(m_nHeldPad, false);
}

bool CMainMenu::OnWheel(QObject* watched, QEvent* event) {
    CMyPellamDlg* dlg = Dlg();
    auto* w = qobject_cast<QWidget*>(watched);
    // The application filter sees the wheel events of all windows. isAncestorOf stops at window
    // borders, so widgets in a child dialog do not count.
    if (!dlg || !w || (w != dlg && !dlg->isAncestorOf(w))) return false;
    if (!dlg->TabSheet() || dlg->TabSheet()->currentIndex() != kMediaTab) return false;
    if (QApplication::activeWindow() != dlg) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    // Taken from the present speed, so a change made elsewhere is the starting point for the next
    // turn. Returning true keeps lists under the mouse from scrolling as well.
    dlg->m_nRemoteSpeed = m_Wheel.Apply(wheel->angleDelta().y(), dlg->m_nRemoteSpeed.load());
    return true;
}

bool CMainMenu::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        // Qt reports the second press of a quick pair as a double click; without this case that
        // press would be lost.
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                if (int id = PadIdOf(watched)) {
                    // PadIdOf gives a non-zero id only for a QAbstractButton, so the cast holds.
                    auto* w = static_cast<QWidget*>(watched);
                    if (Dlg() && Dlg()->isAncestorOf(w)) PadButton(id, true);
                }
            // Passed on, so the button still handles its own press.
            return false;
        case QEvent::MouseButtonRelease:
            // Whichever widget gets it (the pad may be disabled meanwhile).
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) ReleaseHeldPad();
            return false;
        // Once another program is in front, the mouse release may never arrive here, so the pad is
        // let go now.
        case QEvent::ApplicationDeactivate:
            ReleaseHeldPad();
            return false;
        case QEvent::Wheel:
            return OnWheel(watched, event);
        default:
            break;
    }
    // The rest concerns the window alone. A null Dlg() leaves here too, as watched is never null,
    // so the dereference below holds.
    if (watched != Dlg()) return false;
    CMyPellamDlg& dlg = *Dlg();
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Escape:
                if (dlg.m_bFullScreen.load()) OnFullScreen(false);  // leaving is always allowed
                // Taken outside full screen too, because QDialog would end the dialog on Escape.
                return true;
            case Qt::Key_F11:
                dlg.Commands()->Execute(ID_FULL_SCREEN);  // the command's own guard
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                return true;  // no control took it: the main window does not end on Enter
            default:
                return false;
        }
    }
    if (event->type() == QEvent::Close) {
        if (m_bExiting) return false;
        // The close box hides to the tray; Exit ends the program.
        event->ignore();
        MinimizeToTray();
        // The dialog never sees the event. It had to be ignored as well, since a close event
        // starts out accepted and Qt would go on closing.
        return true;
    }
    return false;
}
