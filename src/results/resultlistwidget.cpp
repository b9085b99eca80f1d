/*
 * Presents the result list as a flat six-column QTreeWidget behind ResultListView, one top-level
 * item per row. Row numbers are top-level item indexes, and reading or writing a row the list
 * lacks throws IndexOutOfBounds.
 */
#include "results/resultlistwidget.h"

#include "core/clslvsb.h"
#include "core/modulesub.h"
#include "platform/screenunits.h"
#include "platform/vberrors.h"

#include <QHeaderView>
#include <QStringList>
#include <QTreeWidgetItem>

#include <iterator>

namespace strevant::results {

ResultListWidget::ResultListWidget(platform::Prompts& prompts, QWidget* parent) : QTreeWidget(parent), prompts_(prompts)
{
    setObjectName(QStringLiteral("listvResult"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // Sorting stays off so row i remains the i-th row added, which the save relies on when it
    // writes values by index.
    setSortingEnabled(false);
    header()->setStretchLastSection(false);
    // No columns exist until buildColumns sets them.
    setColumnCount(0);
}

void ResultListWidget::buildColumns(const core::ModuleSub& sub)
{
    // Rows are removed along with the columns; the widths in ResultColumns are in twips and are
    // converted to pixels.
    clear();
    QStringList headings;
    for (const ResultColumn& column : ResultColumns) {
        headings << sub.loadStr(QStringLiteral("Main"), QString::fromLatin1(column.key));
    }
    setColumnCount(int(headings.size()));
    setHeaderLabels(headings);
    for (int i = 0; i < int(std::size(ResultColumns)); ++i) {
        setColumnWidth(i, platform::twipsToPixels(ResultColumns[i].width));
    }
}

void ResultListWidget::beginRebuild()
{
    setUpdatesEnabled(false);
}

void ResultListWidget::endRebuild()
{
    setUpdatesEnabled(true);
}

void ResultListWidget::clearRows()
{
    clear();
}

void ResultListWidget::addRow(const ResultRow& row)
{
    // Texts follow ResultRow's column order; the icon is the one set at the time of adding.
    auto* item = new QTreeWidgetItem(
        QStringList{row.number, row.item, row.code, row.value, row.formula, row.note});
    item->setIcon(0, resultIcon_);
    addTopLevelItem(item);
}

int ResultListWidget::rowCount() const
{
    return topLevelItemCount();
}

QTreeWidgetItem* ResultListWidget::itemAt(int row) const
{
    // Negative rows are rejected here; topLevelItem gives null for rows past the end.
    QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr;
    if (item == nullptr) {
        throw platform::VbException(IndexOutOfBounds, QStringLiteral("Index out of bounds"));
    }
    return item;
}

ResultRow ResultListWidget::rowAt(int row) const
{
    const QTreeWidgetItem* item = itemAt(row);
    return {item->text(0), item->text(1), item->text(2), item->text(3), item->text(4), item->text(5)};
}

void ResultListWidget::setValue(int row, const QString& text)
{
    itemAt(row)->setText(3, text);
}

void ResultListWidget::setItem(int row, const QString& text)
{
    itemAt(row)->setText(1, text);
}

void ResultListWidget::stripeRows()
{
    core::Cls_LvSB stripes(prompts_);
    // The stripes are painted with the top-level window that holds this list.
    stripes.FrmName = window();
    stripes.LsvName = this;
    stripes.start();
}

} // namespace strevant::results
