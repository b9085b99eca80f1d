#pragma once

// Small pieces the user and settings windows share.

#include <QString>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QWidget;

namespace strevant::admin {

// Drops apostrophes from what is typed or pasted into the box.
void dropApostrophes(QLineEdit* box);

// A password box: "*" for each character, at most `maxLength` characters.
void makePasswordBox(QLineEdit* box, int maxLength);

// Sets the caption, with the font made smaller as far as needed for it to
// fit the control's width (a translation longer than the room given).
void setFittedCaption(QLabel* label, const QString& caption);
void setFittedCaption(QAbstractButton* button, const QString& caption);

// Whether the language file of the context exists.
bool languageFileExists(const QString& path);

} // namespace strevant::admin
