#pragma once

// Placing controls in twips: the helpers every window uses to lay out its
// controls at their design positions.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QWidget;

namespace strevant::platform {

// A rectangle and a point given in twips, in pixels.
QRect twipsRect(double left, double top, double width, double height);
QPoint twipsPoint(double left, double top);

// A fixed dialog (fixed border, close box, no minimise or maximise box) with
// the program's control font and a client area of the given size in twips.
void makeFixedDialog(QDialog& dialog, const QString& name, const QString& caption, int clientWidth,
                     int clientHeight);

QGroupBox* addFrame(QWidget* parent, const QString& name, const QString& caption, const QRect& place);
QLabel* addLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& place);
QLineEdit* addTextBox(QWidget* parent, const QString& name, const QRect& place);
QPushButton* addButton(QWidget* parent, const QString& name, const QString& caption, const QRect& place);
QCheckBox* addCheckBox(QWidget* parent, const QString& name, const QString& caption, const QRect& place);
QRadioButton* addOption(QWidget* parent, const QString& name, const QString& caption, const QRect& place);
// A list the operator can only choose from (typing is not possible).
QComboBox* addDropDownList(QWidget* parent, const QString& name, const QRect& place);
// A list in report view: whole rows chosen one at a time, no tree lines.
QTreeWidget* addReportList(QWidget* parent, const QString& name, const QRect& place);

// Replaces the list's columns (headers and widths in twips).
void setColumns(QTreeWidget* list, const QStringList& headers, const QList<int>& widths);

// Chooses the item whose text is exactly the given one (letter case
// significant). False, leaving the choice as it was, when there is none.
bool chooseItem(QComboBox* list, const QString& text);

// Shows a stored text in a list: its item chosen, or no item when the list has
// none of that text (a row saved in another language, an entry since removed).
// The change is signalled as any other. False when none is chosen.
bool showStoredItem(QComboBox* list, const QString& text);

} // namespace strevant::platform
