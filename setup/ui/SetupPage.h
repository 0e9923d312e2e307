#pragma once
// A setup page's window over its model: it fills its controls from the
// model's fields once, when first shown, and on Update reads them back into
// the model, which sends the frames.
#include <QString>
#include <QWidget>

#include "setup/SetupPageModel.h"

class CSetupPage : public QWidget {
    Q_OBJECT
public:
    explicit CSetupPage(QWidget* parent = nullptr) : QWidget(parent) {}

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
    void EnsureInitialised() {
        if (m_bInitialised) return;
        m_bInitialised = true;
        OnInitDialog();
    }
    bool IsInitialised() const { return m_bInitialised; }

    // Dialog units of the page templates in pixels.
    static int DluX(int dlu) { return dlu * 9 / 5; }
    static int DluY(int dlu) { return dlu * 9 / 5; }
    static QRect DluRect(int x, int y, int w, int h) { return QRect(DluX(x), DluY(y), DluX(w), DluY(h)); }

protected:
    virtual void OnInitDialog() = 0;

private:
    bool m_bInitialised = false;
};
