#pragma once
// Small builders the setup pages share: a label with its buddy, a labelled
// row of channel boxes, a spin box. Texts come from the page's template.
#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QString>
#include <vector>

#include "uikit/PageBase.h"

namespace SetupControls {
// A label at r (dialog units of page) naming buddy.
QLabel* Label(const CPageBase& page, QWidget* parent, const QString& text, QRect r, QWidget* buddy = nullptr);
// count boxes with ids first.., texts from the template, in rows of perRow
// starting at (x, y), each w x 10 dialog units.
std::vector<QCheckBox*> Boxes(const CPageBase& page, QWidget* parent, int firstId, int count, int x, int y, int w,
                              int perRow);
QSpinBox* Spin(const CPageBase& page, QWidget* parent, const char* name, QRect r, int lo, int hi);
}  // namespace SetupControls

namespace SetupControls {
// The list columns are wider for a double-byte language.
bool DoubleByteTexts();
}  // namespace SetupControls
