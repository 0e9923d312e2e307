#pragma once
// The contract every setup page follows, without its window: told which unit
// it serves, it reads its blocks before the dialog opens, keeps them in plain
// fields, and writes them back only when Update is pressed while it is active.
#include <string>
#include <string_view>
#include <vector>

#include "dvr/DvrModel.h"
#include "setup/SetupOwner.h"
#include "setup/SetupWaits.h"

class CSetupPageModel {
public:
    virtual ~CSetupPageModel() = default;

    // Position of the page in the full sheet (0 camera .. 9 backup); gives its
    // tab text and tells the dialog whether the page ends its own update.
    virtual int SheetIndex() const = 0;

    void SetConnection(ISetupOwner* owner, int site, int unit, int clientPermission, int modelCode,
                       std::string unitName);
    void SetWaits(ISetupWaits* waits) { m_pWaits = waits; }

    // 1 when every block of the page was read and parsed, else 0.
    virtual int GetInfoDVR() { return GetCameraInfoFromDVR(); }
    virtual int GetCameraInfoFromDVR() = 0;
    // 0 for an empty reply; otherwise stores the fields of the expected code.
    virtual int ParsePropertyBlock(int expectedCode, std::string_view reply) = 0;
    // Sends the page's Set frames from its fields; 1 when the DVR took them all.
    virtual int OnUpdate() = 0;
    // The message id that refuses an Update before anything goes out (not
    // even the dialog's start frame), or 0. A page with such a check keeps
    // the operator's edits in its fields as they are made.
    virtual int UpdateRefusal() const { return 0; }

    ISetupOwner* Owner() const { return m_pOwner; }
    int SiteIndex() const { return m_nSite; }
    int UnitIndex() const { return m_nUnit; }
    int ClientPermission() const { return m_nClientPermission; }
    int ModelCode() const { return m_nModelCode; }
    const std::string& UnitName() const { return m_strUnitName; }

protected:
    // Through the owner; empty text when there is no owner or the request failed.
    std::string SendGet(std::string_view data);
    std::string SendSet(std::string_view frame);
    void Wait(int ms);
    // Sets the frames in order; stops at the first reply other than "OK" and
    // returns 0 there, else 1.
    int SendSetsInOrder(const std::vector<std::string>& frames);

    ISetupOwner* m_pOwner = nullptr;
    ISetupWaits* m_pWaits = nullptr;
    int m_nSite = 0;
    int m_nUnit = 0;
    int m_nClientPermission = 0;
    int m_nModelCode = 1610;
    std::string m_strUnitName;
};
