#pragma once
// The event list's header: a light band with skin edges, captions in a
// small font cut with an ellipsis.
#include <QHeaderView>

class CSkinHeaderCtrl : public QHeaderView {
    Q_OBJECT
public:
    explicit CSkinHeaderCtrl(QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override;
};
