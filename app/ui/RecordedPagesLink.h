#pragma once
// Joins the Media and Playback pages to the main dialog: they go into the
// left pane's tabs 2 and 1 when the window first shows, the Playback page
// connects units through the live road's controller, the Media page is the
// listing the dialog refreshes, the Download Location command runs its
// dialog, and both trees follow the session.
#include <QObject>
#include <QPointer>

#include "platform/SessionState.h"
#include "recorded/PlaybackConnector.h"
#include "recorded/ui/PagePlayback.h"
#include "recorded/ui/PagePlayer.h"

class CAddressBook;
class CLiveLink;
class CMainMenu;
class CMyPellamDlg;
class IMediaDiskSource;
class IMediaPageActions;

class CRecordedPagesLink : public QObject, public IPlaybackConnector, public ISessionListener {
public:
    CRecordedPagesLink(CAddressBook& book, CLiveLink& live);
    ~CRecordedPagesLink() override;

    // Before the dialog initialises; fills the menu's Download Location entry.
    void Attach(CMyPellamDlg& dlg, CMainMenu& menu);
    // The opener of recordings and disk logs, and the disks listed.
    void SetMediaActions(IMediaPageActions* pActions);
    void SetDiskSource(IMediaDiskSource* pDisks);
    // Puts the pages into their tabs (done on the window's first show).
    void EnsurePages();
    CPagePlayer* MediaPage() const { return m_pMedia; }
    CPagePlayback* PlaybackPage() const { return m_pPlayback; }

    // IPlaybackConnector, over the live road's controller.
    bool ConnectPlaybackUnit(int nBookIndex, const SearchStartTime& start, bool bEventPartition) override;
    void DisconnectPlayback() override;

    // ISessionListener: both trees are rebuilt for whoever is logged in.
    void OnSessionChanged() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CAddressBook& m_Book;
    CLiveLink& m_Live;
    CMyPellamDlg* m_pDlg = nullptr;
    IMediaPageActions* m_pActions = nullptr;
    IMediaDiskSource* m_pDisks = nullptr;
    QPointer<CPagePlayer> m_pMedia;
    QPointer<CPagePlayback> m_pPlayback;
};
