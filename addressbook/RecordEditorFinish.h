#pragma once
// What the Setup commands do after the Unit or Site dialog closed.
class CAddressBook;

// Saves the address book after Update, re-synchronises the connection tree
// and the pages either way, and, when the dialog closed the event channels,
// opens them again for the watched units so alarm monitoring goes on.
void FinishRecordEditor(CAddressBook& book, bool bAccepted, bool bChannelsClosed);
