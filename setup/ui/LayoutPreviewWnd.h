#pragma once
// The preview of a user screen on the display page: its tiles with the
// channel number each one shows, the first tile highlighted.
#include <QWidget>

#include "setup/DisplaySetupModel.h"

class CLayoutPreviewWnd : public QWidget {
    Q_OBJECT
public:
    explicit CLayoutPreviewWnd(const CDisplaySetupModel& model, QWidget* parent = nullptr);
    void SetScreen(int screen);
    int Screen() const { return m_nScreen; }
    void Refresh() { update(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const CDisplaySetupModel& m_Model;
    int m_nScreen = 0;
};
