#pragma once

// Every caption of a window fits its control, measured with the control's own
// font: labels, buttons, check and option boxes and frame titles that are
// visible, single-line and not empty.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QWidget>

namespace strevant::test {

// The controls whose captions do not fit, as "name: text (needed > width)".
inline QStringList captionsCut(const QWidget& window)
{
    QStringList cut;
    const auto check = [&](const QWidget* w, const QString& text, int margin) {
        if (!w->isVisibleTo(&window) || text.isEmpty() || text.contains(u'\n')) {
            return;
        }
        QString shown = text;
        shown.remove(u'&');
        const int needed = w->fontMetrics().horizontalAdvance(shown) + margin;
        if (needed > w->width()) {
            cut << QStringLiteral("%1: %2 (%3 > %4)").arg(w->objectName(), shown).arg(needed).arg(w->width());
        }
    };
    for (const QLabel* l : window.findChildren<QLabel*>()) {
        if (!l->wordWrap() && l->pixmap().isNull()) {
            check(l, l->text(), 0);
        }
    }
    for (const QPushButton* b : window.findChildren<QPushButton*>()) {
        check(b, b->text(), 6);
    }
    for (const QCheckBox* b : window.findChildren<QCheckBox*>()) {
        check(b, b->text(), 18);
    }
    for (const QRadioButton* b : window.findChildren<QRadioButton*>()) {
        check(b, b->text(), 18);
    }
    for (const QGroupBox* g : window.findChildren<QGroupBox*>()) {
        check(g, g->title(), 12);
    }
    return cut;
}

} // namespace strevant::test
