#pragma once
// The picture of the alarm page's " Motion Detect " group: the channel's
// still with the 14 x 14 grid over it. In area mode a click toggles the cell
// under the pointer in the page's area rows; nothing is sent from here.
#include <QImage>
#include <QWidget>
#include <vector>

#include "setup/RecordSetupModel.h"

class CMotionAreaCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CMotionAreaCtrl(QWidget* parent = nullptr);

    void SetNtsc(bool ntsc) { m_bNtsc = ntsc; }
    void Attach(CRecordSetupModel* page);
    // 704 x 281 pixels of 4 bytes (blue, green, red, unused), bottom row
    // first; null keeps the picture there was.
    void SetPicture(const uint8_t* source);
    void ShowChannel(int channel);
    int ShownChannel() const { return m_nShownChannel; }
    // The image as painted, for tests.
    const QImage& Image() const { return m_Image; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void Redraw();
    CRecordSetupModel* m_pPage = nullptr;
    std::vector<uint8_t> m_Picture;
    QImage m_Image;
    int m_nShownChannel = 0;
    bool m_bNtsc = true;
};
