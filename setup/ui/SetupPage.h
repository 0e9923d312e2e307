#pragma once
// A setup page's window over its model: it fills its controls from the
// model's fields once, when first shown, and on Update reads them back into
// the model, which sends the frames. Texts, dialog units and the one-time
// initialisation are the page base's.
#include <QString>

#include "setup/SetupPageModel.h"
#include "uikit/PageBase.h"

class CSetupPage : public CPageBase {
    Q_OBJECT
public:
    explicit CSetupPage(uint32_t templateId, QWidget* parent = nullptr) : CPageBase(templateId, parent) {}

    virtual CSetupPageModel& Model() = 0;

    void SetConnection(ISetupOwner* owner, int site, int unit, int clientPermission, int modelCode,
                       const std::string& unitName) {
        Model().SetConnection(owner, site, unit, clientPermission, modelCode, unitName);
    }
    int GetInfoDVR() { return Model().GetInfoDVR(); }
    int ParsePropertyBlock(int expectedCode, std::string_view reply) {
        return Model().ParsePropertyBlock(expectedCode, reply);
    }
    // Reads the controls into the model, then sends.
    virtual int OnUpdate() { return Model().OnUpdate(); }

    QString TabText();
};
