#pragma once
// The main window's menus and the commands behind them: menu 359 with every
// command of the fixed menu, the tray menu 353, the toggles and the small
// settings dialogs, and the window's input rules (keys, wheel, the pad's
// press and release, close to the tray). Every item is one command of the
// dialog's command table whose update function asks enabled(command, state),
// so the menu, the toolbar and the tray follow one set of rules. Dialogs of
// other windows are reached through the entry points below; one that is not
// set leaves its command doing nothing visible.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "app/MenuRules.h"
#include "app/WheelSpeed.h"

class CAddressBook;
class CAddressBookLink;
class CEventWatchLink;
class CMyPellamDlg;
class QSystemTrayIcon;
class QDialog;
class QMenu;
class QWidget;

class CMainMenu : public QObject {
    Q_OBJECT
public:
    // Entry points of the dialogs that other windows provide.
    struct Entries {
        // Unit, Site and the account dialogs (addressbook/ui/AddressBookCommands.h):
        // each checks its operator, runs its dialog and saves what it changed.
        using BookDialog = std::function<void(QWidget* owner, CAddressBook& book)>;
        BookDialog unitDialog, siteDialog, addUser, changePassword, userManagement;
        // Runs the User Permission dialog on the table just reloaded; it stores on OK.
        BookDialog userPermission;
        std::function<void(QWidget* parent)> remoteDownload;
        std::function<void(QWidget* parent)> watermarkProofer;
        // The download folder: true with the chosen folder; unset: a folder chooser.
        std::function<bool(QWidget* parent, const std::string& current, std::string& chosen)> downloadLocation;
        // Recorded-video commands routed here.
        std::function<void()> fileOpen, fileClose, makeVideoClip, analyzeHdd, searchResults;
        // A pad direction button went down or up (the camera control's
        // OnButtonDown / OnButtonUp); only while live on the Live page.
        std::function<void(int button, bool down)> ptz;
        // The full-screen layout: true to enter; unset: the window's own full screen.
        std::function<void(bool enter, bool secondSize)> fullScreen;
        // Print and save image: unset, the built-in ones of app/ui/ImageCommands.
        std::function<void(QWidget* parent)> printImage, saveImage, setupPrinter;
    };

    CMainMenu(CAddressBookLink& accounts, CEventWatchLink* events, Entries entries = {});
    ~CMainMenu() override;

    // Before the dialog initialises: the menu is built with the window.
    void Attach(CMyPellamDlg& dlg);
    Entries& EntryPoints() { return m_Entries; }

    // The state the rules read now.
    MenuState State() const;

    // Handlers (On... names of the main window).
    void OnAutoRepeat();
    void OnWatermark();
    void OnSetupPrinter();
    void OnSetupUnit();
    void OnSetupSite();
    void OnDownloadLocation();
    void OnDateDisplay();
    void OnRemoteDownload();
    void OnUserPermission();
    void OnLanguage();
    void OnAppAbout();
    void WatchPortChange();
    void OnFullScreen(bool secondSize);
    void OnAppExit();

    // Tray.
    void MinimizeToTray();
    void RestoreFromTray();
    void RemoveTrayIcon();
    bool IsInTray() const { return m_bInTray; }
    bool IsMinimized() const { return m_bMinimized; }
    QSystemTrayIcon* Tray() const { return m_pTray.get(); }
    QMenu* TrayMenu() const { return m_pTrayMenu; }
    // Whether the desktop shows tray icons; tests set it.
    static void SetTrayAvailableOverride(int available);  // -1: ask the desktop
    static bool TrayAvailable();

    // Pad press and release, as the input filter routes them.
    void PadButton(int id, bool down);
    int HeldPadButton() const { return m_nHeldPad; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenu(CMyPellamDlg& dlg);
    void AddCommand(QMenu* popup, int id, std::function<void()> run);
    bool OnWheel(QObject* watched, QEvent* event);
    void ReleaseHeldPad();

    CAddressBookLink& m_Accounts;
    CEventWatchLink* m_pEvents;
    Entries m_Entries;
    // The window as a QDialog: while its destructor runs, Dlg() is null
    // (qobject_cast sees only a QDialog then), so no event reaches a half-gone window.
    CMyPellamDlg* Dlg() const;
    QPointer<QObject> m_pDlgObject;
    std::unique_ptr<QSystemTrayIcon> m_pTray;
    QMenu* m_pTrayMenu = nullptr;
    CWheelSpeed m_Wheel;
    bool m_bInTray = false;
    bool m_bMinimized = false;
    bool m_bExiting = false;
    int m_nHeldPad = 0;
};
