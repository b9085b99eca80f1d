#include "controller/hardwareform.h"

namespace strevant::controller {

HardwareForm::HardwareForm(QObject* parent) : QObject(parent) {}

QString HardwareForm::text(const QString& box) const { return texts_.value(box); }

void HardwareForm::setText(const QString& box, const QString& text) {
    auto it = texts_.find(box);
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
    c.index = items.indexOf(c.text);
    Q_EMIT changed(combo);
}

int HardwareForm::listIndex(const QString& combo) const { return combos_.value(combo).index; }

void HardwareForm::setListIndex(const QString& combo, int index) {
    Combo& c = combos_[combo];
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

} // namespace strevant::controller
