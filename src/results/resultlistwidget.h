#pragma once

#include "results/resultlist.h"

#include <QIcon>
#include <QTreeWidget>

namespace strevant::core {
class ModuleSub;
}

namespace strevant::platform {
class Prompts;
}

namespace strevant::results {

// The result list listvResult: a list in report view, six columns, one
// item per result with the icon "result" of the main window's image list.
// Redrawing is suspended from beginRebuild to endRebuild.
class ResultListWidget : public QTreeWidget, public ResultListView {
public:
    explicit ResultListWidget(platform::Prompts& prompts, QWidget* parent = nullptr);

    // The six columns with their captions from section "Main" and their
    // widths; the rows are removed.
    void buildColumns(const core::ModuleSub& sub);
    // The icon of every row added from now on.
    void setResultIcon(const QIcon& icon) { resultIcon_ = icon; }

    void beginRebuild() override;
    void endRebuild() override;
    void clearRows() override;
    void addRow(const ResultRow& row) override;
    int rowCount() const override;
    ResultRow rowAt(int row) const override;
    void setValue(int row, const QString& text) override;
    void setItem(int row, const QString& text) override;
    // Cls_LvSB on this list, with the window that holds it.
    void stripeRows() override;

private:
    QTreeWidgetItem* itemAt(int row) const;

    platform::Prompts& prompts_;
    QIcon resultIcon_;
};

} // namespace strevant::results
