#pragma once
// Joins the Media page to the local-recording commands both ways: the
// commands see the page's tree through IMediaPageLink, the page opens
// recordings through the commands' opener, and the Playback page's Connect
// is the transport's connect. The pages are made on the window's first
// show, so every call asks for the page anew.
#include <memory>

#include "recorded/MediaPageActions.h"
#include "recorded/MediaPageLink.h"

class CDiskLink;
class CDvrDisks;
class CRecordedLink;
class CRecordedPagesLink;

class CMediaPageJoin : public IMediaPageLink {
public:
    CMediaPageJoin(CRecordedLink& recorded, CRecordedPagesLink& pages);
    // After both links are attached to the dialog.
    void Attach();
    // The DVR disks the page lists, plays and converts (after Attach).
    void AttachDisks(CDiskLink& link, CDvrDisks& disks);
    CMediaPageActionFns& Actions() { return m_Actions; }

    // IMediaPageLink
    void SetOpenItem(MediaItem item) override;
    void ClearOpenItem() override;
    void AddUserFile(const std::string& path) override;
    void UpdateMediaTab() override;
    MediaSelection Selection() const override;

private:
    CRecordedLink& m_Recorded;
    CRecordedPagesLink& m_Pages;
    CMediaPageActionFns m_Actions;
    std::unique_ptr<CDvrDiskListing> m_pListing;
};
