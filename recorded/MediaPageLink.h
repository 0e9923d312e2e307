#pragma once
// What the recorded-video commands use of the Media page: the open item, the
// user files, the listing, and the selection the play buttons open. The page
// implements it; without a page the commands see an empty tree.
#include <cstdint>
#include <string>
#include <vector>

// A Media tree item as the page hands it out; 0 is none.
using MediaItem = intptr_t;

struct MediaSelection {
    std::string strRoot;      // text of the first top-level item (the download folder)
    MediaItem item = 0;       // the selected item, 0 none
    std::string strText;      // its text
    bool bHasParent = false;
    std::string strParent;    // its parent's text
    std::vector<std::string> siblings;  // texts of the parent's children, in order
};

class IMediaPageLink {
public:
    virtual ~IMediaPageLink() = default;
    virtual void SetOpenItem(MediaItem item) = 0;
    virtual void ClearOpenItem() = 0;
    // A file opened from elsewhere is listed under its folder.
    virtual void AddUserFile(const std::string& path) = 0;
    // Lists the download folder anew.
    virtual void UpdateMediaTab() = 0;
    virtual MediaSelection Selection() const = 0;
};
