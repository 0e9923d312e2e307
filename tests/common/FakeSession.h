/*
 * Answers the session queries from plain fields that a test may change at any moment; the admin
 * flag alone decides both permission values and site access, and setting it does not also log the
 * session in.
 */
#pragma once
// Who is logged in, set by the test (the accounts own it in the program).
#include <string>

#include "platform/SessionState.h"

class CFakeSession : public ISessionState {
public:
    bool IsLoggedIn() const override { return m_bLoggedIn; }
    bool IsAdminLoggedIn() const override { return m_bAdmin; }
    std::string GetUserName() const override { return m_strUser; }
    int GetClientPermission() const override { return m_bAdmin ? -1 : 0; }
    int GetUnitPermission() const override { return m_bAdmin ? -1 : 0; }
    int GetUserIndex() const override { return -1; }
    bool IsSiteAllowed(int) const override { return m_bAdmin; }
    // Listeners are not kept, so a test that changes a field must itself tell the code under test.
    void AddSessionListener(ISessionListener*) override {}
    void RemoveSessionListener(ISessionListener*) override {}

    bool m_bLoggedIn = false;
    bool m_bAdmin = false;
    std::string m_strUser;
};
