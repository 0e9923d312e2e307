#pragma once
// The setup transaction's requests over the program's HTTP client: a fresh
// connection per request, the unit's ID and password as HTTP Basic
// credentials, the receive time-out of the request.
#include "setup/SetupTransport.h"

class CSetupHttpTransport : public ISetupTransport {
public:
    SetupHttpReply Get(const SetupHttpRequest& request) override;
};
