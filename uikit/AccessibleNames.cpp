#include "uikit/AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {
bool IsControl(QWidget* w) {
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QLineEdit*>(w) ||
           qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractItemView*>(w);
}

QString OwnName(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : w->accessibleName();
}

QString LabelText(QLabel* label) {
    QString t = label->text();
    t.remove(QLatin1Char('&'));
    return t.trimmed();
}

// The label that names w: its buddy, or the label of its form row.
QString LabelFor(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        for (QLabel* label : p->findChildren<QLabel*>())
            if (label->buddy() == w && !LabelText(label).isEmpty()) return LabelText(label);
        if (auto* form = qobject_cast<QFormLayout*>(p->layout()))
            if (auto* label = qobject_cast<QLabel*>(form->labelForField(w)))
                if (!LabelText(label).isEmpty()) return LabelText(label);
        if (p->isWindow()) break;
    }
    return {};
}
}  // namespace

void NameAccessibles(QWidget* root) {
    if (!root) return;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!IsControl(w) || !w->accessibleName().isEmpty()) continue;
        // The edit inside a spin box or combo box is named with its owner.
        QWidget* named = w;
        if (qobject_cast<QLineEdit*>(w) && (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) ||
                                            qobject_cast<QComboBox*>(w->parentWidget())))
            named = w->parentWidget();
        // A label beats what Qt would say for an unnamed control (a combo
        // box's current entry, the title of the group around it).
        QString name = LabelFor(named);
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (name.isEmpty() && !(button && !button->text().isEmpty())) name = named->toolTip();
        if (name.isEmpty() && named != w) name = named->accessibleName();
        if (name.isEmpty() && OwnName(w).isEmpty()) {
            if (auto* edit = qobject_cast<QLineEdit*>(w)) name = edit->placeholderText();
        }
        if (!name.isEmpty()) w->setAccessibleName(name);
    }
}
