#pragma once
// Test doubles shared by the setup tests.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "setup/RemoteSetupSession.h"
#include "setup/SetupPageModel.h"
#include "setup/SetupTransport.h"
#include "setup/SetupUnit.h"
#include "setup/SetupWaits.h"

class CFakeUnitTree : public ISetupUnitTree {
public:
    std::map<std::pair<int, int>, SetupUnitView> units;
    bool GetUnit(int site, int unit, SetupUnitView& out) const override {
        auto it = units.find({site, unit});
        if (it == units.end()) return false;
        out = it->second;
        return true;
    }
    void SetUnitCredentials(int site, int unit, const std::string& id, const std::string& pw) override {
        units[{site, unit}].userId = id;
        units[{site, unit}].password = pw;
    }
    void SetUnitReady(int site, int unit) override { units[{site, unit}].unitReady = 1; }
};

// Answers each request with what the script returns and keeps every request.
class CScriptedTransport : public ISetupTransport {
public:
    std::function<SetupHttpReply(const SetupHttpRequest&)> script;
    std::vector<SetupHttpRequest> requests;
    SetupHttpReply Get(const SetupHttpRequest& r) override {
        requests.push_back(r);
        return script ? script(r) : SetupHttpReply{};
    }
    static SetupHttpReply Ok(const std::string& ret) {
        return {true, 200, "HTTP/1.1 200 OK\r\nRetString: " + ret + "\r\n\r\n"};
    }
};

// Records the waits and the wait-cursor nesting instead of sleeping.
class CRecordingWaits : public ISetupWaits {
public:
    std::vector<int> waits;
    int busyDepth = 0;
    int maxBusyDepth = 0;
    std::function<void(int)> onWait;
    void Wait(std::chrono::milliseconds ms) override {
        waits.push_back(static_cast<int>(ms.count()));
        if (onWait) onWait(static_cast<int>(ms.count()));
    }
    void BeginBusy() override { maxBusyDepth = std::max(maxBusyDepth, ++busyDepth); }
    void EndBusy() override { --busyDepth; }
};

// A page that reads one block, standing in for a page of the sheet that has
// no model of its own yet.
class CCodePage : public CSetupPageModel {
public:
    CCodePage(int index, std::string code) : m_nIndex(index), m_strCode(std::move(code)) {}
    int SheetIndex() const override { return m_nIndex; }
    int GetCameraInfoFromDVR() override { return ParsePropertyBlock(0, SendGet(m_strCode)); }
    int ParsePropertyBlock(int, std::string_view r) override { return r.empty() ? 0 : 1; }
    int OnUpdate() override { return 1; }

private:
    int m_nIndex;
    std::string m_strCode;
};

// The local side of a setup session whose address book holds admin/1234 for
// every unit and whose log-ins all succeed; keeps the messages it was shown.
class CAdminSetupHost : public IRemoteSetupHost {
public:
    std::vector<int> messages;
    int FindAddressBookEntry(const std::string&, int, std::string& id, std::string& pw) override {
        id = "admin";
        pw = "1234";
        return 0;
    }
    void StoreAddressBookCredentials(int, const std::string&, const std::string&) override {}
    int Authenticate(const std::string&, const std::string&, const std::string&) override { return kConnectSuccess; }
    bool RunUnitLogin(const std::string&, std::string&, std::string&) override { return false; }
    bool LocalInitLive(int, int) override { return true; }
    void StopLocalPlayback() override {}
    int GetClientPermission() override { return 15; }
    void ShowMessage(int id, const std::string&) override { messages.push_back(id); }
};

// An owner for page tests: Gets answered from a table by their data, Sets
// answered "OK" unless refused; keeps every request as "Get:data" / "Set:data".
class CTableOwner : public ISetupOwner {
public:
    std::map<std::string, std::string> gets;            // data -> frame
    std::function<bool(const std::string&)> refuseSet;  // frame -> refused
    std::vector<std::string> sent;
    std::string SendCommand(int, int, std::string_view path, std::string_view data) override {
        const bool isGet = path.find("Get:") != std::string_view::npos;
        sent.push_back(std::string(isGet ? "Get:" : "Set:") + std::string(data));
        if (isGet) {
            auto it = gets.find(std::string(data));
            return it == gets.end() ? std::string() : it->second;
        }
        return refuseSet && refuseSet(std::string(data)) ? std::string() : std::string("OK");
    }
    std::vector<std::string> Sets() const {
        std::vector<std::string> out;
        for (const auto& s : sent)
            if (s.rfind("Set:", 0) == 0) out.push_back(s.substr(4));
        return out;
    }
};

// The frame text of a block: command, length (data size unless given), data,
// checksum, in lower case.
inline std::string FrameOf(uint8_t code, const std::vector<uint8_t>& data, int length = -1) {
    static const char* d = "0123456789abcdef";
    std::vector<uint8_t> bytes{code, static_cast<uint8_t>(length < 0 ? data.size() : static_cast<size_t>(length))};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (uint8_t b : bytes) sum += b;
    bytes.push_back(static_cast<uint8_t>(sum));
    std::string out;
    for (uint8_t b : bytes) {
        out.push_back(d[b >> 4]);
        out.push_back(d[b & 15]);
    }
    return out;
}
