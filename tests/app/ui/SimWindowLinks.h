#pragma once
// The main window's set-up over simulated units: the administrator's address
// book of one site, and the account and event links the window is joined to.
#include <gtest/gtest.h>

#include <string>

#include "addressbook/AddressBook.h"
#include "app/MyPellamApp.h"
#include "app/ui/AddressBookLink.h"
#include "app/ui/EventWatchLink.h"
#include "app/ui/MyPellamDlg.h"
#include "platform/DataFiles.h"
#include "platform/Settings.h"
#include "tests/app/ui/AccountWindowLinks.h"
#include "tests/common/TestApplication.h"
#include "tools/dvrsim/SimServer.h"

// Writes the administrator's book into data: site "Yard" of the first n units
// of sim, each watched but unit nUnwatched; adminPw gets the administrator's
// password. Call it under ASSERT_NO_FATAL_FAILURE.
inline void WriteSimBook(const std::string& data, CSettingsStore& settings, CSimServer& sim, int n,
                         std::string& adminPw, bool bSaveUsers = true, int nUnwatched = -1) {
    CAddressBook setup(data, settings);
    setup.LoadUserFile();
    adminPw = setup.DefaultAdminPassword();
    SiteInfo site;
    site.name = "Yard";
    for (int i = 0; i < n; ++i) {
        UnitInfo u;
        u.unitDesc = "Unit" + std::to_string(i);
        u.address = "127.0.0.1";
        u.port = sim.Unit(static_cast<size_t>(i)).Port();
        u.unitId = "admin";
        u.unitPassword = "1234";
        u.watchOption = i == nUnwatched ? 0 : 1;
        u.uniqueIden = i;
        setup.m_UnitRecArray.push_back(u);
        site.unitAddresses.push_back(u.address);
        site.unitPorts.push_back(u.port);
        site.uniqueIden.push_back(i);
    }
    setup.m_SiteRecArray.push_back(site);
    setup.m_strUserName = setup.m_strAdminName;
    ASSERT_TRUE(setup.SaveAddressFile());
    if (bSaveUsers) {
        ASSERT_TRUE(setup.SaveUserFile());
    }
}

// The account links and the event link; event channels reconnect quickly.
struct CSimWindowLinks : CAccountWindowLinks {
    CSimWindowLinks(const std::string& data, CSettingsStore& settings)
        : CAccountWindowLinks(data, settings), events(book, settings, QuickReconnect()) {
        hooks.pEvents = &events;
    }
    void Attach(CMyPellamDlg& dlg) {
        accounts.Attach(dlg);
        events.Attach(dlg);
    }
    static EventWatchOptions QuickReconnect() {
        EventWatchOptions options;
        options.channels.nReconnectDelayMs = 100;
        return options;
    }

    CEventWatchLink events;
};
