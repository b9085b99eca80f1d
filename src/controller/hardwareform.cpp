/*
 * Holds the editor's control state in three hashes keyed by control name, plus the progress value.
 * Each setter emits changed(name) so that the window can refresh that one control. setText,
 * setVisible and setProgress emit nothing when the value does not change, while the combo setters
 * always emit.
 */
#include "controller/hardwareform.h"

#include <algorithm>

namespace strevant::controller {

HardwareForm::HardwareForm(QObject* parent) : QObject(parent) {}

QString HardwareForm::text(const QString& box) const { return texts_.value(box); }

void HardwareForm::setText(const QString& box, const QString& text) {
    auto it = texts_.find(box);
    // An unchanged text emits nothing. A box that was never set is inserted and emits, even for an
    // empty text.
    if (it != texts_.end() && *it == text) {
        return;
    }
    texts_.insert(box, text);
    Q_EMIT changed(box);
}

QStringList HardwareForm::items(const QString& combo) const { return combos_.value(combo).items; }

void HardwareForm::setItems(const QString& combo, const QStringList& items) {
    Combo& c = combos_[combo];
    c.items = items;
    // The index is worked out again from the current text. With text "B" and new items A, B, C it
    // becomes 1, and with no match it becomes -1.
    c.index = items.indexOf(c.text);
    Q_EMIT changed(combo);
}

int HardwareForm::listIndex(const QString& combo) const { return combos_.value(combo).index; }

void HardwareForm::setListIndex(const QString& combo, int index) {
    Combo& c = combos_[combo];
    // An out-of-range index sets -1 and keeps the previous text.
    if (index >= 0 && index < c.items.size()) {
        c.index = index;
        c.text = c.items.at(index);
    } else {
        c.index = -1;
    }
    Q_EMIT changed(combo);
}

QString HardwareForm::comboText(const QString& combo) const { return combos_.value(combo).text; }

void HardwareForm::setComboText(const QString& combo, const QString& text) {
    Combo& c = combos_[combo];
    c.text = text;
    c.index = c.items.indexOf(text);
    Q_EMIT changed(combo);
}

// A control with no entry counts as shown.
bool HardwareForm::isVisible(const QString& control) const { return visible_.value(control, true); }

void HardwareForm::setVisible(const QString& control, bool visible) {
    if (isVisible(control) == visible) {
        return;
    }
    visible_.insert(control, visible);
    Q_EMIT changed(control);
}

void HardwareForm::setProgress(int value) {
    // Clamped first: 99 plus 2 becomes 100, and a further raise also gives 100, which is
    // unchanged, so nothing is emitted.
    value = std::clamp(value, 0, 100);
    if (value == progress_) {
        return;
    }
    progress_ = value;
    Q_EMIT changed(QString::fromLatin1(ProgressBar));
}

} // namespace strevant::controller
