/*
 * Saves accepted edits before the reload, and reopens channels only while someone is logged in.
 */
#include "addressbook/RecordEditorFinish.h"

#include "addressbook/AddressBook.h"

void FinishRecordEditor(CAddressBook& book, bool bAccepted, bool bChannelsClosed) {
    if (bAccepted) book.SaveAddressFile();
    book.LoadSiteFile();
    if (bChannelsClosed && book.IsLoggedIn()) book.Hooks().RewatchUnits();
}
