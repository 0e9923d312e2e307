#pragma once
// A page of a sheet (the left pane's tabs, the setup pages), built after a
// template like CDialogBase: texts by template and control id, the same
// dialog-unit scale, OnInitDialog once before it is first used and
// accessible names for its controls.
#include <QWidget>
#include <cstdint>

#include "uikit/DialogUnits.h"
#include "uikit/UiText.h"

class CPageBase : public QWidget {
    Q_OBJECT
public:
    explicit CPageBase(uint32_t templateId, QWidget* parent = nullptr);

    uint32_t TemplateId() const { return m_nTemplateId; }
    QString ControlText(int64_t control) const { return DialogText(m_nTemplateId, control); }
    QString StaticText(int n) const { return DialogText(m_nTemplateId, kStaticTextKey + n); }
    QString CaptionText() const { return DialogCaption(m_nTemplateId); }

    void EnsureInitialised();
    bool IsInitialised() const { return m_bInitialised; }

    const CDialogUnits& Units() const { return m_Units; }
    int DluX(int dlu) const { return m_Units.X(dlu); }
    int DluY(int dlu) const { return m_Units.Y(dlu); }
    QRect DluRect(int x, int y, int w, int h) const { return m_Units.Rect(x, y, w, h); }

protected:
    virtual void OnInitDialog() {}
    void showEvent(QShowEvent* event) override;

private:
    uint32_t m_nTemplateId;
    CDialogUnits m_Units;
    bool m_bInitialised = false;
};
