#pragma once
// A dialog built after a template: caption and control texts come from the
// string table by template id and control id, one dialog-unit scale places
// the controls, OnInitDialog runs once before the first show, the dialog is
// centred on its parent (or the screen) when first shown and every control
// gets an accessible name.
#include <QDialog>
#include <cstdint>

#include "uikit/DialogUnits.h"
#include "uikit/UiText.h"

class CDialogBase : public QDialog {
    Q_OBJECT
public:
    explicit CDialogBase(uint32_t templateId, QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    uint32_t TemplateId() const { return m_nTemplateId; }

    // Texts of this template: a control's, a static text's without an id
    // (kStaticTextKey + n) and the caption.
    QString ControlText(int64_t control) const { return DialogText(m_nTemplateId, control); }
    QString StaticText(int n) const { return DialogText(m_nTemplateId, kStaticTextKey + n); }
    QString CaptionText() const { return DialogCaption(m_nTemplateId); }

    // Runs OnInitDialog unless it has run; true once it has.
    bool EnsureInitialised();
    bool IsInitialised() const { return m_bInitialised; }

    const CDialogUnits& Units() const { return m_Units; }
    int DluX(int dlu) const { return m_Units.X(dlu); }
    int DluY(int dlu) const { return m_Units.Y(dlu); }
    QRect DluRect(int x, int y, int w, int h) const { return m_Units.Rect(x, y, w, h); }

protected:
    // The template's own scale, when its font is not the pages' font.
    void SetDialogUnits(CDialogUnits units) { m_Units = units; }
    // One-time set-up before the first show; the caption is already set.
    virtual bool OnInitDialog() { return true; }
    void showEvent(QShowEvent* event) override;
    void CentreOnParent();

private:
    uint32_t m_nTemplateId;
    CDialogUnits m_Units;
    bool m_bInitialised = false;
    bool m_bShown = false;
};
