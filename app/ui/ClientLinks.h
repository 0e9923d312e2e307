#pragma once
// Every link that joins a subsystem to the main window, made and attached in
// one order: the program's wiring, shared by the program and its tests.
#include <string>
#include <vector>

#include "addressbook/AddressBook.h"
#include "app/MainDialogHooks.h"
#include "app/ui/AddressBookLink.h"
#include "app/ui/DiskLink.h"
#include "app/ui/EventWatchLink.h"
#include "app/ui/LiveLink.h"
#include "app/ui/MainMenu.h"
#include "app/ui/MediaPageJoin.h"
#include "app/ui/MotionSearchLink.h"
#include "app/ui/RecordedDialogsLink.h"
#include "app/ui/RecordedLink.h"
#include "app/ui/RecordedPagesLink.h"
#include "app/ui/VideoClipLink.h"

class CMyPellamDlg;
class CSettingsStore;

class CClientLinks {
public:
    // diskImages: image files scanned beside the disk devices (--disk-image).
    CClientLinks(const std::string& dataDir, CSettingsStore& settings, std::vector<std::string> diskImages);
    CClientLinks(const CClientLinks&) = delete;
    CClientLinks& operator=(const CClientLinks&) = delete;

    // The main dialog's hooks, for CStartupUi or a dialog made by hand.
    const CMainDialogHooks& Hooks() const { return m_Hooks; }
    // Before the dialog initialises: plugs every link into it.
    void Attach(CMyPellamDlg& dlg);

    CAddressBook& Book() { return m_Book; }
    CAddressBookLink& Accounts() { return m_Accounts; }
    CEventWatchLink& Events() { return m_Events; }
    CLiveLink& Live() { return m_Live; }
    CRecordedPagesLink& RecordedPages() { return m_RecordedPages; }
    CRecordedDialogsLink& RecordedDialogs() { return m_RecordedDialogs; }
    CDiskLink& Disks() { return m_Disks; }
    CMainMenu& Menu() { return m_Menu; }
    CMotionSearchLink& Search() { return m_Search; }
    CRecordedLink& Recorded() { return m_Recorded; }
    CMediaPageJoin& MediaJoin() { return m_MediaJoin; }
    CVideoClipLink& VideoClip() { return m_VideoClip; }

private:
    // Made in this order, torn down in the reverse one.
    CMainDialogHooks m_Hooks;
    CAddressBook m_Book;
    CAddressBookLink m_Accounts;
    CEventWatchLink m_Events;
    CLiveLink m_Live;
    // Media and Playback pages, Download Location
    CRecordedPagesLink m_RecordedPages;
    CRecordedDialogsLink m_RecordedDialogs;  // Remote Download, Watermark Proof
    // Raw DVR disks
    CDiskLink m_Disks;
    CMainMenu m_Menu;
    // Motion search: its commands, toolbar boxes, search areas and result thumbnails.
    CMotionSearchLink m_Search;
    // Local recordings: File Open/Close, transport buttons and sliders.
    CRecordedLink m_Recorded;
    CMediaPageJoin m_MediaJoin;
    // Make Video Clip: its dialogs and the export's progress window.
    CVideoClipLink m_VideoClip;
};
