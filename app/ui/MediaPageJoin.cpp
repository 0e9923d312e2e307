/*
 * Connects the Media page, the local-recording commands and the DVR disks through stored function
 * objects. The constructor fills the actions that open and stop recordings; Attach gives their
 * address to the pages link and registers this object as the commands' view of the page;
 * AttachDisks adds the disk actions, the disk listing and the hooks that lead back from the disk
 * link. Calls from the commands are passed to the Media page if it exists and otherwise do
 * nothing.
 */
#include "app/ui/MediaPageJoin.h"

#include <QTreeWidget>

#include "app/ui/DiskLink.h"
#include "app/ui/RecordedLink.h"
#include "app/ui/RecordedPagesLink.h"
#include "recorded/DvrDisks.h"

namespace {
// A null item gives an empty string, so Selection can pass topLevelItem(0) of an empty tree
// without a check.
std::string Text(const QTreeWidgetItem* p) { return p ? p->text(0).toStdString() : std::string(); }
}  // namespace

CMediaPageJoin::CMediaPageJoin(CRecordedLink& recorded, CRecordedPagesLink& pages)
    : m_Recorded(recorded), m_Pages(pages) {
    // The actions capture this, so the join must stay alive and in place as long as a page can
    // call them.
    m_Actions.openRecordingFile = [this](const std::string& path, PlayState state) {
        return m_Recorded.OpenRecordingFile(path, 0, state);
    };
    m_Actions.openCurrentRecording = [this](PlayState state) {
        // Opener and transport are looked up at each call; without an opener the action returns
        // false, without a transport stop does nothing.
        CRecordingOpener* opener = m_Recorded.Opener();
        return opener && opener->OpenCurrentRecording(0, state);
    };
    m_Actions.stop = [this] {
        if (CTransportControl* t = m_Recorded.Transport()) t->StopForMediaDrop();
    };
}

void CMediaPageJoin::Attach() {
    m_Recorded.SetMediaPage(this);
    m_Pages.SetMediaActions(&m_Actions);
    m_Recorded.SetPlaybackPageConnect([this] {
        if (CPagePlayback* page = m_Pages.PlaybackPage()) page->OnConnect();
    });
}

// The hooks set here keep references to link and disks, so both must outlive the page and the
// transport that call them.
void CMediaPageJoin::AttachDisks(CDiskLink& link, CDvrDisks& disks) {
    // One scan for the whole program; a listing skips it while a job holds a reader.
    m_pListing = std::make_unique<CDvrDiskListing>(disks.DiskSet(), [&disks] { return disks.ScanDvrDisks(); });
    m_Pages.SetDiskSource(m_pListing.get());
    m_Actions.playDiskLog = [&link](int disk, int log, PlayState state) { link.PlayDiskLog(disk, log, state); };
    m_Actions.isSameDiskLog = [&disks](int disk, int log) { return disks.IsSameDiskLog(disk, log); };
    m_Actions.convertDiskLog = [&link](const std::string&, int disk, int log) { link.ConvertHddToFile(disk, log); };
    m_Actions.getCurrentDiskLog = [&disks] { return disks.GetCurrentDiskLog(); };
    m_Actions.setCurrentDiskLog = [&disks](int log) { disks.SetCurrentDiskLog(log); };
    CDiskLink::MediaHooks hooks;
    hooks.addHddItem = [this](int disk) {
        if (CPagePlayer* page = m_Pages.MediaPage()) page->AddHddItem(disk);
    };
    hooks.showMediaPage = [this] { m_Recorded.MakeMediaPageActive(); };
    hooks.listBackupFolder = [this] {
        if (CPagePlayer* page = m_Pages.MediaPage()) page->ListBackupFolder();
    };
    hooks.updateMediaTab = [this] { UpdateMediaTab(); };
    link.SetMediaHooks(std::move(hooks));
    // Unlike the pages, the transport is looked up once, here: if there is none at this moment,
    // its disk-log hooks are not set.
    if (CTransportControl* t = m_Recorded.Transport()) {
        CDvrDiskListing* listing = m_pListing.get();
        t->SetDiskLogHooks(
            [listing](const std::string& name) {
                // The first disk of that name wins: with disks "A" and "B", "B" gives 1 and an
                // unknown name gives -1.
                for (int i = 0; i < listing->DiskCount(); ++i)
                    if (listing->DiskName(i) == name) return i;
                return -1;
            },
            [&link](int disk, int log, PlayState state) { link.PlayDiskLog(disk, log, state); });
    }
}

// MediaItem is the tree item's pointer in opaque form, as Selection hands it out; the cast must
// stay the exact reverse of the one there.
void CMediaPageJoin::SetOpenItem(MediaItem item) {
    if (CPagePlayer* page = m_Pages.MediaPage()) page->SetOpenItem(reinterpret_cast<QTreeWidgetItem*>(item));
}

void CMediaPageJoin::ClearOpenItem() {
    if (CPagePlayer* page = m_Pages.MediaPage()) page->ClearOpenItem();
}

void CMediaPageJoin::AddUserFile(const std::string& path) {
    if (CPagePlayer* page = m_Pages.MediaPage()) page->AddUserFile(path);
}

void CMediaPageJoin::UpdateMediaTab() {
    if (CPagePlayer* page = m_Pages.MediaPage()) page->UpdateMediaTab();
}

// Fills as much as the tree offers: nothing without a page, the root text alone without a current
// item, and parent and siblings only for an item below the top level.
MediaSelection CMediaPageJoin::Selection() const {
    MediaSelection sel;
    CPagePlayer* page = m_Pages.MediaPage();
    QTreeWidget* tree = page ? page->Tree() : nullptr;
    if (!tree) return sel;
    sel.strRoot = Text(tree->topLevelItem(0));
    QTreeWidgetItem* item = tree->currentItem();
    if (!item) return sel;
    sel.item = reinterpret_cast<MediaItem>(item);
    sel.strText = Text(item);
    if (QTreeWidgetItem* parent = item->parent()) {
        sel.bHasParent = true;
        sel.strParent = Text(parent);
        // The siblings come in tree order and include the selected item itself.
        for (int i = 0; i < parent->childCount(); ++i) sel.siblings.push_back(Text(parent->child(i)));
    }
    return sel;
}
