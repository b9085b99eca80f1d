/*
 * Implements the main window's side of several port interfaces by setting text, checks, colours
 * and visibility on its controls, or by forwarding to the live chart, the unit display, the
 * average markers or the later commands. Menu items are found with menuEntry, using a name that
 * arrayName builds from a base name and an index. When no item matches, the methods throw
 * VbException with MenuItemMissing, and the callers' error handling deals with it. The axis maxima
 * and the last drawn index are stored in chartState_, the same state the chart tools are bound to
 * in buildChartTools.
 */
#include "mainwindow/frmmain.h"
#include "mainwindow/frmmainparts.h"

#include "core/units.h"
#include "mainwindow/chart/averagemarkers.h"
#include "mainwindow/chart/charttabstrip.h"
#include "mainwindow/chart/livechart.h"
#include "mainwindow/mainmenus.h"
#include "mainwindow/mainpictures.h"
#include "platform/vberrors.h"

#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QStringList>
#include <QTreeWidgetItem>

namespace strevant::mainwindow {

using platform::OleColor;

// ---------------------------------------------------------------------------
// core::MainWindowPort

void FrmMain::setMaterialCaption(const QString& text)
{
    c_.labMaterNo->setText(text);
}

void FrmMain::setStandardCaption(const QString& text)
{
    c_.labGB->setText(text);
}

void FrmMain::showMainWindow()
{
    show();
}

void FrmMain::hideMainWindow()
{
    hide();
}

QAction* FrmMain::unitItem(core::MainWindowPort::Menu menu, int index) const
{
    // ForceUnit picks menuToolW and LengthUnit picks menuToolL; every other Menu value falls
    // through to menuToolNUM.
    const char* name = menu == core::MainWindowPort::Menu::ForceUnit    ? "menuToolW"
                       : menu == core::MainWindowPort::Menu::LengthUnit ? "menuToolL"
                                                                         : "menuToolNUM";
    QAction* a = menuEntry(arrayName(QString::fromLatin1(name), index));
    // An index with no matching entry throws here, and menuCaption and setMenuChecked pass that
    // exception on to their callers unchanged.
    if (!a) {
        throw platform::VbException(MenuItemMissing,
                                    QStringLiteral("Control array element '%1' doesn't exist").arg(index));
    }
    return a;
}

QString FrmMain::menuCaption(core::MainWindowPort::Menu menu, int index) const
{
    return unitItem(menu, index)->text();
}

void FrmMain::setMenuChecked(core::MainWindowPort::Menu menu, int index, bool checked)
{
    unitItem(menu, index)->setChecked(checked);
}

void FrmMain::setFrameCaption(Frame frame, const QString& text)
{
    // Frame::Force uses frmTital1; any other frame uses frmMovLen.
    const QString name = frame == Frame::Force ? QStringLiteral("frmTital1") : QStringLiteral("frmMovLen");
    findChild<QGroupBox*>(name)->setTitle(text);
}

namespace {

QLabel* readoutLabel(const FrmMain::Controls& c, core::MainWindowPort::Readout r, int index)
{
    // Each readout has only the two labels 0 and 1, so an index of 2 or -1 throws before the
    // arrays are indexed.
    if (index < 0 || index > 1) {
        throw platform::VbException(core::MainWindowPort::MenuItemMissing,
                                    QStringLiteral("Control array element '%1' doesn't exist").arg(index));
    }
    switch (r) {
    case core::MainWindowPort::Readout::Data:
        return c.labData[std::size_t(index)];
    case core::MainWindowPort::Readout::Len:
        return c.labLen[std::size_t(index)];
    case core::MainWindowPort::Readout::Time:
        // Time leaves the switch so that the return below handles it, along with any value outside
        // the listed cases.
        break;
    }
    return c.labTime[std::size_t(index)];
}

} // namespace

QString FrmMain::readout(Readout r, int index) const
{
    return readoutLabel(c_, r, index)->text();
}

void FrmMain::setReadout(Readout r, int index, const QString& text)
{
    readoutLabel(c_, r, index)->setText(text);
}

void FrmMain::ReDraw()
{
    chart_->ReDraw();
}

void FrmMain::setRawLabel(RawLabel label, const QString& text)
{
    // Load writes to Label5 and Disp to Label6; every other label value writes to Label8.
    QLabel* l = label == RawLabel::Load ? c_.Label5 : label == RawLabel::Disp ? c_.Label6 : c_.Label8;
    l->setText(text);
}

void FrmMain::setStateCaption(const QString& text)
{
    c_.labstate->setText(text);
}

void FrmMain::setStateColour(OleColor colour)
{
    setFore(c_.labstate, colour);
}

// ---------------------------------------------------------------------------
// device::LinkWindowPort

QAction* FrmMain::linkItem(device::LinkWindowPort::Menu menu, int index) const
{
    using M = device::LinkWindowPort::Menu;
    QString name;
    // SysPort and EncoderLvdt are control arrays named by index, while ToolCom and ToolMoto are
    // single items.
    switch (menu) {
    case M::SysPort:
        name = arrayName(QStringLiteral("menuSysPort"), index);
        break;
    case M::EncoderLvdt:
        name = arrayName(QStringLiteral("sysEncoderLvdt"), index);
        break;
    case M::ToolCom:
        // Only index 0 names the single item; any other index leaves the name empty instead of
        // building an array name.
        name = index == 0 ? QStringLiteral("menuToolCom") : QString();
        break;
    case M::ToolMoto:
        name = index == 0 ? QStringLiteral("menuToolMoto") : QString();
        break;
    }
    QAction* a = menuEntry(name);
    // A failed lookup for any of the four menus throws the same MenuItemMissing error that
    // unitItem uses.
    if (!a) {
        throw platform::VbException(MenuItemMissing,
                                    QStringLiteral("Control array element '%1' doesn't exist").arg(index));
    }
    return a;
}

void FrmMain::setMenuCaption(device::LinkWindowPort::Menu menu, int index, const QString& caption)
{
    linkItem(menu, index)->setText(caption);
}

void FrmMain::setMenuEnabled(device::LinkWindowPort::Menu menu, int index, bool enabled)
{
    linkItem(menu, index)->setEnabled(enabled);
}

void FrmMain::setMenuChecked(device::LinkWindowPort::Menu menu, int index, bool checked)
{
    linkItem(menu, index)->setChecked(checked);
}

void FrmMain::setLabel6(const QString& text)
{
    // The label is made visible before its text is set, so this shows it again even if it was
    // hidden.
    c_.Label6->setVisible(true);
    c_.Label6->setText(text);
}

void FrmMain::setXShowMax(float value)
{
    // These setters only store the value; the chart tools read it through the shared chartState_,
    // and drawChartFrame reads it on the next frame draw.
    chartState_.XShowMax = value;
}

void FrmMain::setYShowMax(float value)
{
    chartState_.YShowMax = value;
}

void FrmMain::setLastDrawnIndex(qint32 index)
{
    chartState_.LastDrawnIndex = index;
}

void FrmMain::InitialDraw()
{
    chart_->InitialDraw();
}

void FrmMain::ShowDot()
{
    units_->ShowDot();
}

// ---------------------------------------------------------------------------
// setup::SetupWindowPort

QString FrmMain::standardCaption() const
{
    return c_.labGB->text();
}

void FrmMain::setTestNameCaption(const QString& text)
{
    c_.labInfo->setText(text);
}

void FrmMain::setCounterCaption(const QString& text)
{
    c_.Label7->setText(text);
}

// ---------------------------------------------------------------------------
// device::ChartPort and ChartHost

qint16 FrmMain::stbPicshowTab() const
{
    // Returns the same value as currentTab(); each of the two port interfaces has its own name for
    // it.
    return c_.stbPicshow->Tab();
}

void FrmMain::ChkCYValue(qint16 IndexTab, bool SetModify)
{
    chart_->ChkCYValue(IndexTab, SetModify);
}

void FrmMain::DrawLineGridTimeCounter(qint16 TestType)
{
    chart_->DrawLineGridTimeCounter(TestType);
}

qint16 FrmMain::currentTab() const
{
    return c_.stbPicshow->Tab();
}

bool FrmMain::hasActiveControl() const
{
    // True if the window has had focus, or if it is visible now.
    return hadFocus_ || isVisible();
}

void FrmMain::setViewMenuChecked(qint16 index, bool checked)
{
    QAction* a = menuEntry(arrayName(QStringLiteral("menuViewI"), index));
    if (!a) {
        // This throws the error code with no message, unlike unitItem and linkItem, which name the
        // index.
        throw platform::VbException(MenuItemMissing);
    }
    a->setChecked(checked);
}

void FrmMain::setPrintSelEnabled(qint16 index, bool enabled)
{
    QAction* a = menuEntry(arrayName(QStringLiteral("menuFilePrintSel"), index));
    if (!a) {
        throw platform::VbException(MenuItemMissing);
    }
    a->setEnabled(enabled);
}

void FrmMain::ShowAverage(bool Sign)
{
    markers_->ShowAverage(Sign);
}

float FrmMain::QovYieldValue()
{
    // With no later commands attached the result is 0, the same as LaterCommands' default, which
    // means no yield force.
    return cmds_.later ? cmds_.later->QovYieldValue() : 0.0f;
}

// ---------------------------------------------------------------------------
// records::RecordsWindowPort and results::ResultWindowPort

float FrmMain::XShowMax() const
{
    return chartState_.XShowMax;
}

float FrmMain::YShowMax() const
{
    return chartState_.YShowMax;
}

void FrmMain::DrawText(float xNumData, float yNumData)
{
    chart_->DrawText(xNumData, yNumData);
}

void FrmMain::DrawLineGrid(qint16 TestType)
{
    chart_->DrawLineGrid(TestType);
}

float FrmMain::GetAverPower()
{
    return markers_->GetAverPower();
}

void FrmMain::setResultListUpdates(bool enabled)
{
    // Lets a caller turn off repainting while clearing and refilling the list, then turn it back
    // on.
    c_.listvResult->setUpdatesEnabled(enabled);
}

void FrmMain::clearResultList()
{
    c_.listvResult->clearRows();
}

void FrmMain::addResultRow(const records::ResultListRow& row)
{
    // Column 0 gets row.Text and columns 1 to 5 get SubItems[1] to SubItems[5]; SubItems[0] is not
    // used.
    auto* item = new QTreeWidgetItem(QStringList{row.Text, row.SubItems[1], row.SubItems[2], row.SubItems[3],
                                                 row.SubItems[4], row.SubItems[5]});
    item->setIcon(0, QIcon(imgListRe(row.image)));
    // The tree widget takes ownership of the new item.
    c_.listvResult->addTopLevelItem(item);
}

void FrmMain::stripeResultList()
{
    c_.listvResult->stripeRows();
}

QString FrmMain::testNameCaption() const
{
    return c_.labInfo->text();
}

} // namespace strevant::mainwindow
