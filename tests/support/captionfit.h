#pragma once

// Every caption of a window fits its control, measured with the control's own
// font: labels (a wrapping label on as many lines as its height holds),
// buttons, check and option boxes and frame titles that are visible,
// single-line and not empty.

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
        if (!l->pixmap().isNull() || !l->isVisibleTo(&window) || l->text().isEmpty()) {
            continue;
        }
        if (!l->wordWrap()) {
            check(l, l->text(), 0);
            continue;
        }
        // A wrapping label: every word on a line and every line in its height.
        const QRect lines = l->fontMetrics().boundingRect(QRect(0, 0, l->width(), 1 << 20),
                                                         Qt::TextWordWrap, l->text());
        if (lines.width() > l->width() || lines.height() > l->height()) {
            cut << QStringLiteral("%1: %2 (%3x%4 > %5x%6)")
                       .arg(l->objectName(), l->text())
                       .arg(lines.width())
                       .arg(lines.height())
                       .arg(l->width())
                       .arg(l->height());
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
