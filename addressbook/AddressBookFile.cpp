/*
 * Turns the bytes of an address book into an AddressBookData and writes one back in the same
 * layout. Reading goes header, units, sites, through a reader that keeps the first error; the
 * units must come before the sites because each link is matched against them by address and port.
 * A filled result is handed out only when the whole input was accepted. Writing uses the same
 * field order, so a change on one side needs the same change on the other.
 */
#include "addressbook/AddressBookFile.h"

#include <algorithm>

#include "addressbook/Limits.h"
#include "platform/ByteIO.h"

namespace {
// Bytes a unit record takes at the least: 11 empty texts and 4 words.
constexpr size_t MIN_UNIT_RECORD = 11 * 2 + 4 * 4;

class CBookReader {
public:
    explicit CBookReader(std::span<const uint8_t> bytes) : m_Reader(bytes) {}

    // The length is checked against maxLen before the bytes are read: under the default limit a
    // text of 259 bytes passes and one of 260 is refused.
    bool Text(std::string& out, const char* what, size_t maxLen = MAX_BOOK_TEXT) {
        uint16_t n;
        if (!m_Reader.U16(n)) return Fail(std::string("the file ends inside ") + what);
        if (n > maxLen) return Fail(std::string(what) + " is longer than " + std::to_string(maxLen) + " bytes");
        if (!m_Reader.Text(out, n)) return Fail(std::string("the file ends inside ") + what);
        return true;
    }
    bool Int(int32_t& out, const char* what) {
        if (!m_Reader.I32(out)) return Fail(std::string("the file ends inside ") + what);
        return true;
    }
    bool Count32(uint32_t& out, const char* what) {
        if (!m_Reader.U32(out)) return Fail(std::string("the file ends before ") + what);
        return true;
    }
    bool Count16(uint16_t& out, const char* what) {
        if (!m_Reader.U16(out)) return Fail(std::string("the file ends before ") + what);
        return true;
    }
    size_t Remaining() const { return m_Reader.Remaining(); }
    bool AtEnd() const { return m_Reader.AtEnd(); }
    // Keeps the first reason and drops later ones. It returns false so that a caller can report
    // and fail in one expression.
    bool Fail(std::string why) {
        if (m_strError.empty()) m_strError = std::move(why);
        return false;
    }
    const std::string& Error() const { return m_strError; }

private:
    ByteReader m_Reader;
    std::string m_strError;
};

// The order of the calls is the record layout. The && chain stops at the first field that fails
// and leaves the later ones unread.
bool ReadUnit(CBookReader& r, UnitInfo& u) {
    return r.Text(u.unitDesc, "a unit description") && r.Text(u.address, "a unit address") &&
           r.Int(u.port, "a unit port") && r.Int(u.watchOption, "a unit's options") &&
           r.Int(u.connectOption, "a unit's options") && r.Int(u.alarmOption, "a unit's options") &&
           r.Text(u.unitId, "a unit ID") && r.Text(u.unitPassword, "a unit password") &&
           r.Text(u.phone, "a unit's phone") && r.Text(u.street, "a unit's street") &&
           r.Text(u.city, "a unit's city") && r.Text(u.state, "a unit's state") && r.Text(u.zip, "a unit's zip") &&
           r.Text(u.country, "a unit's country") && r.Text(u.notes, "a unit's notes");
}
}  // namespace

bool ParseAddressBook(std::span<const uint8_t> bytes, AddressBookData& out, std::string& error) {
    out = AddressBookData{};
    error.clear();
    if (bytes.empty()) return true;

    CBookReader r(bytes);
    AddressBookData book;
    uint32_t nUnits = 0;
    // The header is our own folder setting; it is ignored, so any length is taken.
    bool ok = r.Text(book.header, "the header", 0xFFFF) && r.Count32(nUnits, "the unit count");
    // Checked before reserve, so a damaged count can't ask for a huge allocation. A record takes
    // at least 38 bytes: with 380 left, 10 units pass here and 11 are refused.
    if (ok && nUnits > r.Remaining() / MIN_UNIT_RECORD) ok = r.Fail("the unit count is larger than the file");
    if (ok) book.units.reserve(nUnits);
    for (uint32_t k = 0; ok && k < nUnits; ++k) {
        UnitInfo u;
        ok = ReadUnit(r, u);
        // The position becomes the unit's identity, which the site links take over below. A
        // half-read unit is pushed too, but then ok is false and the book is thrown away.
        u.uniqueIden = static_cast<int32_t>(k);
        book.units.push_back(std::move(u));
    }
    uint32_t nSites = 0;
    if (ok) ok = r.Count32(nSites, "the site count");
    if (ok && nSites > static_cast<uint32_t>(MAX_SITES))
        ok = r.Fail("it holds " + std::to_string(nSites) + " sites, more than " + std::to_string(MAX_SITES));
    for (uint32_t s = 0; ok && s < nSites; ++s) {
        SiteInfo site;
        uint16_t nLinks = 0;
        ok = r.Text(site.name, "a site name") && r.Text(site.notes, "a site's notes") &&
             r.Count16(nLinks, "a site's link count");
        if (ok && nLinks > MAX_UNITS_PER_SITE)
            ok = r.Fail("a site links " + std::to_string(nLinks) + " units, more than " +
                        std::to_string(MAX_UNITS_PER_SITE));
        for (uint16_t j = 0; ok && j < nLinks; ++j) {
            std::string addr;
            int32_t port = 0;
            ok = r.Text(addr, "a site link's address") && r.Int(port, "a site link's port");
            if (!ok) break;
            int32_t iden = -1;
            // The first unit with this address and port wins, so of two identical units the later
            // one gets no links.
            for (const UnitInfo& u : book.units) {
                if (u.address == addr && u.port == port) {
                    iden = u.uniqueIden;
                    break;
                }
            }
            // A link that names no unit would leave the lists and the tree out
            // of step; it is dropped.
            if (iden < 0) {
                // Dropping a link is no error: ok stays true. Its address and port are already
                // consumed, so the reader stands at the next link.
                ++book.droppedLinks;
                continue;
            }
            site.unitAddresses.push_back(std::move(addr));
            site.unitPorts.push_back(port);
            site.uniqueIden.push_back(iden);
        }
        if (ok) book.sites.push_back(std::move(site));
    }
    // Bytes after the last site are not ours: saving would drop them unseen.
    if (ok && !r.AtEnd()) ok = r.Fail(std::to_string(r.Remaining()) + " bytes follow the last site");
    if (!ok) {
        error = r.Error();
        return false;
    }
    out = std::move(book);
    return true;
}

namespace {
// Longer texts would make the book unreadable; they are cut as older readers cut them.
void BookText(ByteWriter& w, const std::string& s) {
    w.CountedText(s.size() > MAX_BOOK_TEXT ? s.substr(0, MAX_BOOK_TEXT) : s);
}
}  // namespace

std::vector<uint8_t> BuildAddressBook(const std::string& header, const std::vector<UnitInfo>& units,
                                      const std::vector<SiteInfo>& sites) {
    ByteWriter w;
    w.CountedText(header);
    w.U32(static_cast<uint32_t>(units.size()));
    for (const UnitInfo& u : units) {
        BookText(w, u.unitDesc);
        BookText(w, u.address);
        w.I32(u.port);
        w.I32(u.watchOption);
        w.I32(u.connectOption);
        w.I32(u.alarmOption);
        for (const std::string* s :
             {&u.unitId, &u.unitPassword, &u.phone, &u.street, &u.city, &u.state, &u.zip, &u.country, &u.notes})
            BookText(w, *s);
    }
    // The counts go out as given. More than 16 sites, or 8 links in a site, would make
    // ParseAddressBook refuse the result, so the caller must keep to those limits.
    w.U32(static_cast<uint32_t>(sites.size()));
    for (const SiteInfo& site : sites) {
        BookText(w, site.name);
        BookText(w, site.notes);
        // Addresses and ports are parallel lists; the shorter one sets the count, so each link
        // written has both parts.
        size_t n = std::min(site.unitAddresses.size(), site.unitPorts.size());
        w.U16(static_cast<uint16_t>(n));
        for (size_t j = 0; j < n; ++j) {
            BookText(w, site.unitAddresses[j]);
            w.I32(site.unitPorts[j]);
        }
    }
    return std::move(w.Data());
}
