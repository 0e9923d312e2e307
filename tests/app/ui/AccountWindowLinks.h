#pragma once
// The application, the address book and its account link, with the hooks
// that join them to a CMyPellamDlg.
#include <string>

#include "addressbook/AddressBook.h"
#include "app/MyPellamApp.h"
#include "app/ui/AddressBookLink.h"
#include "app/ui/MyPellamDlg.h"
#include "platform/DataFiles.h"
#include "platform/Settings.h"

struct CAccountWindowLinks {
    CAccountWindowLinks(const std::string& data, CSettingsStore& settings)
        : app(settings, ResourceDirectory()), book(data, settings), accounts(book) {
        hooks.pAccounts = &accounts;
    }

    CMyPellamApp app;
    CAddressBook book;
    CAddressBookLink accounts;
    CMainDialogHooks hooks;
};
