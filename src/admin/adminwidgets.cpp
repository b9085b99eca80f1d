/*
 * Helpers for the settings windows: an apostrophe filter wired to a line edit, a password box
 * setup, and captions whose font shrinks until they fit.
 */
#include "admin/adminwidgets.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

namespace strevant::admin {

void dropApostrophes(QLineEdit* box)
{
    // textEdited fires only for the user's edits, so the setText below does not call this lambda
    // again.
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
        if (!text.contains(QLatin1Char('\''))) {
            return;
        }
        const int cursor = box->cursorPosition();
        // Apostrophes before the cursor move it left: in a'b'c with the cursor after the second
        // apostrophe, before is 2 and the cursor lands after b in abc.
        const int before = static_cast<int>(text.left(cursor).count(QLatin1Char('\'')));
        QString clean = text;
        clean.remove(QLatin1Char('\''));
        box->setText(clean);
        box->setCursorPosition(cursor - before);
    });
}

void makePasswordBox(QLineEdit* box, int maxLength)
{
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    box->setMaxLength(maxLength);
}

namespace {
// The largest font, down to 6 points, whose text fits the room.
QFont fittedFont(QFont font, const QString& caption, int room)
{
    constexpr double Smallest = 6.0;
    // The size drops by 0.25 until the caption fits; when it never fits, the font keeps the last
    // size tried above 6, for example 6.25 when starting from 9.
    for (double size = font.pointSizeF(); size > Smallest; size -= 0.25) {
        font.setPointSizeF(size);
        if (QFontMetrics(font).horizontalAdvance(caption) <= room) {
            break;
        }
    }
    return font;
}

// Room the check mark or option circle of a button takes.
constexpr int IndicatorRoom = 24;
} // namespace

void setFittedCaption(QLabel* label, const QString& caption)
{
    label->setFont(fittedFont(label->parentWidget()->font(), caption, label->width() - 2));
    label->setText(caption);
}

void setFittedCaption(QAbstractButton* button, const QString& caption)
{
    // Both overloads start from the parent's font, so setting a caption twice does not shrink it
    // further.
    button->setFont(fittedFont(button->parentWidget()->font(), caption, button->width() - IndicatorRoom));
    button->setText(caption);
}

bool languageFileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace strevant::admin
