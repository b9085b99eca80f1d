#pragma once

#include "core/alarm.h"

#include <QIcon>
#include <QWidget>

#include <array>

class QCheckBox;
class QCloseEvent;
class QPushButton;
class QTreeWidget;

namespace kivaro {
class CSSPanel;
}

namespace strevant::core {

// The alarm centre: the list of recorded alarms, the recording and showing
// switches and the buttons that clear the log and the current alarm. A tool
// window outside the task bar; the work is done by AlarmCentre, which this
// window serves as its view from construction on.
class frmAlarm : public QWidget, public AlarmCentreView {
public:
    explicit frmAlarm(AlarmCentre& centre, QWidget* parent = nullptr);
    ~frmAlarm() override;

    // AlarmCentreView
    bool isLoaded() const override { return loaded_; }
    void load() override;
    void applyCaptions(const AlarmCentreCaptions& captions) override;
    void setSwitches(bool save, bool autoShow) override;
    void addRow(const AlarmRow& row) override;
    void clearRows() override;
    void stripeRows() override;
    void showWindow() override;
    void unload() override;

    // Click on a column heading: sorts the rows as texts by that column, the
    // order flipping on every click; the list then stays sorted.
    void lvAlarm_ColumnClick(int column);
    bool isSorted() const { return sorted_; }
    int sortKey() const { return sortKey_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    // ImageList1: the four alarm icons, index 1..4.
    static QIcon alarmIcon(int index);

    QTreeWidget* const lvAlarm;
    kivaro::CSSPanel* const CSSPanel1;
    QCheckBox* const chkSave;
    QCheckBox* const chkAutoShow;
    QPushButton* const cmdDelSel;
    QPushButton* const cmdClear;
    QPushButton* const cmdAlarm;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void resetList();

    AlarmCentre& centre_;
    std::array<QIcon, 4> icons_;
    bool loaded_ = false;
    bool sorted_ = false;
    int sortKey_ = 0;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

} // namespace strevant::core
