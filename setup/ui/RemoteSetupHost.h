#pragma once
// What the remote setup needs of the main dialog, over the address book, the
// session requests and the window: log-in with the DVR Unit Login dialog on
// refusal, the model query, and message boxes.
#include <QWidget>
#include <functional>

#include "addressbook/AddressBook.h"
#include "dvr/DvrCgi.h"
#include "dvr/DvrModel.h"
#include "setup/RemoteSetupSession.h"

class CRemoteSetupHost : public IRemoteSetupHost {
public:
    CRemoteSetupHost(CAddressBook& book, DvrModelState& model, QWidget* parent);

    int FindAddressBookEntry(const std::string& host, int port, std::string& userId, std::string& password) override;
    void StoreAddressBookCredentials(int entry, const std::string& userId, const std::string& password) override;
    int Authenticate(const std::string& address, const std::string& userId, const std::string& password) override;
    bool RunUnitLogin(const std::string& address, std::string& userId, std::string& password) override;
    bool LocalInitLive(int site, int unit) override;
    void StopLocalPlayback() override;
    int GetClientPermission() override;
    void ShowMessage(int stringId, const std::string& text) override;

    // Stops a local playback before the setup; set by the main dialog.
    std::function<void()> m_StopLocalPlayback;
    // Message boxes go here instead of to the screen when set (tests).
    std::function<void(int, const std::string&)> m_MessageSink;

private:
    CAddressBook& m_Book;
    DvrModelState& m_Model;
    QWidget* m_pParent;
    CDvrCgi m_Cgi;
};
