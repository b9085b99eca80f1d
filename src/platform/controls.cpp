/*
 * Builds the widgets of fixed-layout windows at positions given in twips. twipsRect and twipsPoint
 * convert through twipsToPixels. Each add function takes a rectangle already in pixels, creates
 * its widget as a child of the parent (Qt then owns and deletes it), and sets the widget's object
 * name and geometry. makeFixedDialog prepares the window itself, and setColumns and the choose
 * functions act on lists made here.
 */
#include "platform/controls.h"

#include "platform/controlhost.h"
#include "platform/screenunits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace strevant::platform {

QRect twipsRect(double left, double top, double width, double height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

QPoint twipsPoint(double left, double top)
{
    return {twipsToPixels(left), twipsToPixels(top)};
}

void makeFixedDialog(QDialog& dialog, const QString& name, const QString& caption, int clientWidth,
                     int clientHeight)
{
    dialog.setObjectName(name);
    // CustomizeWindowHint makes Qt show only the hints listed, which is how the minimise and
    // maximise boxes are left out.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    // A default ControlFont is the 8.25-point classic face resolved through hostFontFamily; child
    // widgets inherit it unless they set their own.
    dialog.setFont(ControlFont{}.toQFont());
    dialog.setWindowTitle(caption);
    // setFixedSize sets the client area, not counting the frame, so both numbers are inner width
    // and height.
    dialog.setFixedSize(twipsToPixels(clientWidth), twipsToPixels(clientHeight));
}

QGroupBox* addFrame(QWidget* parent, const QString& name, const QString& caption, const QRect& place)
{
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    frame->setGeometry(place);
    return frame;
}

QLabel* addLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& place)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    // Plain text keeps a caption containing "<" from being taken as rich text; wrapping and
    // top-left alignment let a long caption flow down its rectangle.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(place);
    return label;
}

QLineEdit* addTextBox(QWidget* parent, const QString& name, const QRect& place)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(place);
    return box;
}

QPushButton* addButton(QWidget* parent, const QString& name, const QString& caption, const QRect& place)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // In a dialog a push button is otherwise autoDefault, and Enter would press whichever button
    // has focus; with this off, Enter reaches only a button made default on purpose.
    button->setAutoDefault(false);
    button->setGeometry(place);
    return button;
}

QCheckBox* addCheckBox(QWidget* parent, const QString& name, const QString& caption, const QRect& place)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(place);
    return box;
}

QRadioButton* addOption(QWidget* parent, const QString& name, const QString& caption, const QRect& place)
{
    auto* option = new QRadioButton(caption, parent);
    option->setObjectName(name);
    option->setGeometry(place);
    return option;
}

QComboBox* addDropDownList(QWidget* parent, const QString& name, const QRect& place)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    // Not editable, so the shown value is one of the items or, after showStoredItem, none.
    list->setEditable(false);
    list->setGeometry(place);
    return list;
}

QTreeWidget* addReportList(QWidget* parent, const QString& name, const QRect& place)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setGeometry(place);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    list->setSortingEnabled(false);
    // Otherwise the last column would stretch to fill the view and not keep the width setColumns
    // gives it.
    list->header()->setStretchLastSection(false);
    return list;
}

void setColumns(QTreeWidget* list, const QStringList& headers, const QList<int>& widths)
{
    list->setColumnCount(static_cast<int>(headers.size()));
    list->setHeaderLabels(headers);
    // Widths pair with headers by position; extra widths are ignored, and a column without one
    // keeps its default width. Three headers and widths {1500, 900} set only the first two
    // columns.
    for (int i = 0; i < widths.size() && i < headers.size(); ++i) {
        list->setColumnWidth(i, twipsToPixels(widths.at(i)));
    }
}

bool chooseItem(QComboBox* list, const QString& text)
{
    // Exact and case-sensitive, so "Com1" does not choose an item "COM1"; findText gives -1 when
    // nothing matches.
    const int index = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        return false;
    }
    list->setCurrentIndex(index);
    return true;
}

bool showStoredItem(QComboBox* list, const QString& text)
{
    if (chooseItem(list, text)) {
        return true;
    }
    // Index -1 leaves the box showing no item, rather than an earlier choice that differs from the
    // stored text.
    list->setCurrentIndex(-1);
    return false;
}

} // namespace strevant::platform
