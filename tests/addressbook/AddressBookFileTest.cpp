/*
 * Checks the binary address book format by writing books field by field and giving the bytes to
 * the parser. Building the input by hand keeps the layout independent of BuildAddressBook, which
 * is then held to the same bytes. After the header the format is a unit list and a site list, and
 * each site names its units by address and port. A book is taken whole or not at all: on any error
 * the result stays empty and a text says why.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/addressbook/TestFolder.h"
#include "addressbook/AddressBookFile.h"

namespace {
// Writes one unit in file order: two texts, four 32-bit numbers, id and password, then seven more
// texts. The parser has no field names to go by, so a change in the order here must match the
// reader and the writer. Of the three numbers after the port, the middle one comes back as
// connectOption.
void PutUnit(ByteWriter& w, const std::string& desc, const std::string& addr, int32_t port,
             const std::string& id = "id", const std::string& pw = "pw") {
    PutText(w, desc);
    PutText(w, addr);
    w.I32(port);
    w.I32(1);
    w.I32(0);
    w.I32(1);
    PutText(w, id);
    PutText(w, pw);
    for (const char* s : {"555-0100", "Main St 1", "Springfield", "IL", "62701", "US", "notes"}) PutText(w, s);
}

// Three units (two at one address, different ports), two sites.
std::vector<uint8_t> SmallBook() {
    ByteWriter w;
    PutText(w, "/home/op/backup");
    w.U32(3);
    PutUnit(w, "Front", "10.0.0.5", 80);
    PutUnit(w, "Back", "10.0.0.5", 8080);
    PutUnit(w, "Gate", "gate.example", 80);
    w.U32(2);
    PutText(w, "HQ");
    PutText(w, "head office");
    // Units and sites are counted in 32 bits, links in only 16.
    w.U16(2);
    PutText(w, "10.0.0.5");
    w.I32(8080);
    PutText(w, "gate.example");
    w.I32(80);
    PutText(w, "Yard");
    PutText(w, "");
    w.U16(1);
    PutText(w, "10.0.0.5");
    w.I32(80);
    return w.Data();
}
}  // namespace

TEST(AddressBookFile, ReadsFieldsAndTiesLinksToUnitsByAddressAndPort) {
    AddressBookData book;
    std::string error;
    auto bytes = SmallBook();
    ASSERT_TRUE(ParseAddressBook(bytes, book, error)) << error;
    EXPECT_EQ(book.header, "/home/op/backup");
    ASSERT_EQ(book.units.size(), 3u);
    EXPECT_EQ(book.units[1].unitDesc, "Back");
    EXPECT_EQ(book.units[1].port, 8080);
    EXPECT_EQ(book.units[1].connectOption, 0);
    EXPECT_EQ(book.units[2].country, "US");
    // Indexes are not in the file; the reader numbers the units by position.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(book.units[k].uniqueIden, k);
    ASSERT_EQ(book.sites.size(), 2u);
    EXPECT_EQ(book.sites[0].uniqueIden, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(book.sites[0].unitPorts, (std::vector<int32_t>{8080, 80}));
    EXPECT_EQ(book.sites[1].uniqueIden, (std::vector<int32_t>{0}));
    // Load then save gives the same bytes.
    EXPECT_EQ(BuildAddressBook(book.header, book.units, book.sites), bytes);
}

TEST(AddressBookFile, EmptyFileIsAnEmptyBook) {
    AddressBookData book;
    std::string error;
    // No bytes at all is valid, unlike a file that stops after its first byte.
    EXPECT_TRUE(ParseAddressBook({}, book, error));
    EXPECT_TRUE(book.units.empty());
    EXPECT_TRUE(book.sites.empty());
}

TEST(AddressBookFile, FileCutAtAnyOffsetLoadsNothing) {
    auto bytes = SmallBook();
    // Starts at 1 because length 0 is the valid empty book, and stops one short of the full size,
    // which loads.
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        AddressBookData book;
        std::string error;
        EXPECT_FALSE(ParseAddressBook(std::span(bytes.data(), cut), book, error)) << cut;
        // A late cut comes after complete units have been read; none of them may show up in the
        // result.
        EXPECT_TRUE(book.units.empty() && book.sites.empty()) << cut;
        EXPECT_FALSE(error.empty()) << cut;
    }
}

TEST(AddressBookFile, RefusesHugeCountsAndBooksBeyondTheEditorsLimits) {
    struct Case {
        const char* what;
        std::function<void(ByteWriter&)> body;
    };
    auto header = [](ByteWriter& w) { PutText(w, ""); };
    auto site = [](ByteWriter& w, int links) {
        PutText(w, "S");
        PutText(w, "");
        w.U16(static_cast<uint16_t>(links));
        // The ports run from 80 upwards, so each link names a different unit at the one address
        // "h".
        for (int j = 0; j < links; ++j) {
            PutText(w, "h");
            w.I32(80 + j);
        }
    };
    std::vector<Case> cases = {
        {"unit count 0xFFFFFFFF",
         [&](ByteWriter& w) {
             header(w);
             // Nothing follows the count, so the parser has to fail on the missing data and not
             // try to make room for four billion units.
             w.U32(0xFFFFFFFF);
         }},
        {"site count 0xFFFFFFFF",
         [&](ByteWriter& w) {
             header(w);
             w.U32(0);
             w.U32(0xFFFFFFFF);
         }},
        {"link count 0xFFFF",
         [&](ByteWriter& w) {
             header(w);
             w.U32(0);
             w.U32(1);
             PutText(w, "S");
             PutText(w, "");
             w.U16(0xFFFF);
         }},
        {"text length 0xFFFF",
         [&](ByteWriter& w) {
             header(w);
             w.U32(1);
             w.U16(0xFFFF);
             // Far fewer bytes than the 65535 announced, so the text would run past the end of the
             // data.
             w.Zeros(40);
         }},
        {"17 sites",
         [&](ByteWriter& w) {
             header(w);
             w.U32(0);
             w.U32(17);
             for (int i = 0; i < 17; ++i) site(w, 0);
         }},
        {"9 links",
         [&](ByteWriter& w) {
             header(w);
             w.U32(9);
             // Nine matching units, so that no link is dropped and the number of links is the only
             // thing wrong.
             for (int j = 0; j < 9; ++j) PutUnit(w, "u", "h", 80 + j);
             w.U32(1);
             site(w, 9);
         }},
        {"260-byte site name",
         [&](ByteWriter& w) {
             header(w);
             w.U32(0);
             w.U32(1);
             // One byte over the longest text that the limit case below still loads, 259.
             PutText(w, std::string(260, 'x'));
             PutText(w, "");
             w.U16(0);
         }},
        {"260-byte unit password",
         [&](ByteWriter& w) {
             header(w);
             w.U32(1);
             PutUnit(w, "u", "h", 80, "id", std::string(260, 'p'));
             w.U32(0);
         }},
    };
    for (const Case& c : cases) {
        ByteWriter w;
        c.body(w);
        AddressBookData book;
        std::string error;
        EXPECT_FALSE(ParseAddressBook(w.Data(), book, error)) << c.what;
        EXPECT_TRUE(book.units.empty() && book.sites.empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // At the limits the book loads.
    ByteWriter w;
    header(w);
    w.U32(8);
    // Eight units are enough for all 16 sites, because several sites may link to the same unit.
    for (int j = 0; j < 8; ++j) PutUnit(w, std::string(259, 'd'), "h", 80 + j);
    w.U32(16);
    for (int i = 0; i < 16; ++i) site(w, 8);
    AddressBookData book;
    std::string error;
    EXPECT_TRUE(ParseAddressBook(w.Data(), book, error)) << error;
    EXPECT_EQ(book.sites.size(), 16u);
}

TEST(AddressBookFile, LinkMatchingIsExactAndUnmatchedLinksAreDropped) {
    ByteWriter w;
    PutText(w, "");
    w.U32(1);
    PutUnit(w, "Cam", "Host.example", 80);
    w.U32(1);
    PutText(w, "S");
    PutText(w, "");
    w.U16(3);
    PutText(w, "host.example");  // letter case differs
    w.I32(80);
    PutText(w, "Host.example");
    w.I32(81);  // port differs
    PutText(w, "Host.example");
    w.I32(80);
    AddressBookData book;
    std::string error;
    ASSERT_TRUE(ParseAddressBook(w.Data(), book, error));
    // Links without a unit are counted and left out, which is no error. Letter case and port each
    // rule out one of the three.
    EXPECT_EQ(book.droppedLinks, 2);
    ASSERT_EQ(book.sites[0].LinkCount(), 1u);
    // The ports must shrink along with the addresses, or the remaining link would pair with the
    // wrong port.
    EXPECT_EQ(book.sites[0].unitPorts.size(), 1u);
    EXPECT_EQ(book.sites[0].uniqueIden, (std::vector<int32_t>{0}));
}
