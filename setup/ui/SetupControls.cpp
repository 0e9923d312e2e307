/*
 * Builds positioned child controls for the setup pages, converting dialog units through the page,
 * and tells whether the texts are in Korean or Japanese. The parent given to each control owns it,
 * so callers keep plain pointers.
 */
#include "setup/ui/SetupControls.h"

namespace SetupControls {
QLabel* Label(const CPageBase& page, QWidget* parent, const QString& text, QRect r, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(page.DluRect(r.x(), r.y(), r.width(), r.height()));
    if (buddy) l->setBuddy(buddy);
    return l;
}

std::vector<QCheckBox*> Boxes(const CPageBase& page, QWidget* parent, int firstId, int count, int x, int y, int w,
                              int perRow) {
    std::vector<QCheckBox*> out;
    for (int i = 0; i < count; ++i) {
        auto* b = new QCheckBox(page.ControlText(firstId + i), parent);
        b->setObjectName(QStringLiteral("check%1").arg(firstId + i));
        // Column is i % perRow and row is i / perRow, with rows 12 units apart. With perRow 8 and
        // w 20, box 9 lands at x + 20, y + 12 and is 18 wide, leaving a gap of 2.
        b->setGeometry(page.DluRect(x + (i % perRow) * w, y + (i / perRow) * 12, w - 2, 10));
        out.push_back(b);
    }
    return out;
}

QSpinBox* Spin(const CPageBase& page, QWidget* parent, const char* name, QRect r, int lo, int hi) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setGeometry(page.DluRect(r.x(), r.y(), r.width(), r.height()));
    s->setRange(lo, hi);
    s->setAlignment(Qt::AlignRight);
    return s;
}
}  // namespace SetupControls

#include <cstdlib>
#include <string>

#include "platform/StringTable.h"

namespace SetupControls {
bool DoubleByteTexts() {
    const std::string& lang = CStringTable::Current().LanguageName();
    if (lang == "Korean" || lang == "Japanese") return true;
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        const std::string s(v);
        // The first variable that is set and not empty decides alone: LC_ALL=en_US with LANG=ko_KR
        // gives false.
        return s.compare(0, 2, "ko") == 0 || s.compare(0, 2, "ja") == 0;
    }
    return false;
}
}  // namespace SetupControls
