/*
 * Edits the specimen rows through SpecimenTable. The list shows every row, and a click copies a
 * row into the boxes. CmdInsert_Click or cmdModify_Click unlock the boxes and enable Save, which
 * checks the number, writes the row and reloads the list. InsertMode_, set by those two buttons,
 * decides in cmdOk_Click whether the number must be new or must already exist. storedShape_ from
 * the last shown row fills the shape when a modified row has no shape chosen.
 * CrossSection::calculate works only on texts and returns the box to focus, the area text and any
 * error, which CmdCalculate_Click then applies; closing reopens the guide when ctx_.batch.qovguide
 * is set.
 */
#include "setup/frmmaterial.h"

#include "core/dbconnection.h"
#include "platform/activation.h"
#include "platform/deferrederror.h"
#include "platform/vb.h"
#include "platform/controls.h"
#include "setup/setupcontext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <cfloat>
#include <cmath>
#include <limits>

namespace strevant::setup {

namespace vb = platform::vb;
using platform::ErrorScope;
using platform::addButton;
using platform::addCheckBox;
using platform::addDropDownList;
using platform::addFrame;
using platform::addLabel;
using platform::addReportList;
using platform::addTextBox;
using platform::showStoredItem;
using platform::makeFixedDialog;
using platform::setColumns;
using platform::twipsRect;
using platform::MsgIcon;
using platform::VbError;
using platform::VbException;

namespace {

// Section of the language file for this window's own texts; the shared button texts and titles
// come from the system section instead.
const QString Section = QStringLiteral("Material");

// The list's columns in table order: field, header key, built-in header, width.
struct ListColumn {
    const char* field;
    const char* key;
    const char16_t* header;
    int width;
};
// Positional: RefishShow copies the recordset's fields by index into these columns, and
// lsvSpSZ_ItemClick reads the same indices back (0 number, 4 shape, 10 auto-zero, 11 standard, 12
// to 17 extended), so the table's field order must match this order. Only key, header and width
// are read in this file.
constexpr ListColumn Columns[] = {
    {"StuffID", "Ctr2", u"编号", 1412},       {"StuffName", "Ctr3", u"试品名称", 1765},
    {"Stufflen", "Ctr4", u"试品跨距", 1940},  {"EndCap", "Ctr5", u"断点比例", 1764},
    {"Shape", "Ctr6", u"试品形状", 1764},     {"InDia", "Ctr7", u"内径", 1587},
    {"OutDia", "Ctr8", u"外径", 1587},        {"Width", "Ctr9", u"宽度", 1587},
    {"Thick", "Ctr10", u"厚度", 1587},        {"Area", "Ctr11", u"面积", 1587},
    {"AutoZero", "Ctr27", u"自动归零", 2540}, {"TestGB", "Ctr12", u"测试标准", 2117},
    {"xx", "Ctr29", u"", 2540},               {"yy", "Ctr30", u"", 2540},
    {"zz", "Ctr31", u"", 2540},               {"Axx", "Ctr32", u"", 2540},
    {"Ayy", "Ctr33", u"", 2540},              {"Azz", "Ctr34", u"", 2540},
};

// A text box's number: the number its trimmed text begins with, "." as the
// decimal sign, 0 without one.
double boxNumber(const QLineEdit* box)
{
    // For example "12.5mm" gives 12.5, while "abc" or an empty box gives 0, which saveRow then
    // turns into its defaults.
    return vb::Val(box->text().trimmed());
}

// A dimension of the calculator: the box text read as a Single; a text that
// is no number, or beyond the Single range, counts as 0 and is reported.
float readDimension(const QString& text, VbError& error)
{
    // CDbl throws for a text that is no number, and a finite value beyond FLT_MAX is turned into
    // an Overflow here, so both reach the catch, set error and still hand the caller 0.
    try {
        const double value = vb::CDbl(text);
        if (std::fabs(value) > FLT_MAX) {
            throw VbException(platform::vberr::Overflow);
        }
        return vb::f32(value);
    } catch (const VbException& e) {
        // Each failing read overwrites error, so when both tube diameters are bad the inner box's
        // error is the one that stays.
        error = e.error();
        return 0.0F;
    }
}

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The area as the calculator writes it: rounded to a Single once.
std::optional<QString> areaText(double area, bool smallPattern, VbError& error)
{
    // A product of two in-range Singles can still pass FLT_MAX; then no text is returned, txtArea
    // keeps its old value and only the overflow is reported.
    if (!std::isfinite(area) || std::fabs(area) > FLT_MAX) {
        error = platform::vbError(platform::vberr::Overflow);
        return std::nullopt;
    }
    const float value = vb::f32(area);
    // Only the solid bar asks for this. A value under 1 gets four decimals: a diameter of 1 gives
    // 1 * 3.1415926 * 1 / 4 = 0.785398..., written 0.7854. Values of 1 or more, and every tube or
    // flat area, go through CStr.
    if (smallPattern && value < 1.0F) {
        return vb::Format(value, QStringLiteral("0.0000"));
    }
    return vb::CStr(value);
}

// Restores the mouse pointer when the work is done.
class WaitCursor {
public:
    // Set here and restored in the destructor, so every return from RefishShow, early or by an
    // exception, gives the pointer back; copying is deleted so that one restore matches one set.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// ---------------------------------------------------------------------------

CrossSection::Outcome CrossSection::calculate(int shape, const QString& outDia, const QString& inDia,
                                              const QString& width, const QString& thick)
{
    // Outcome starts with no focus, no area and no error; each case either sets a focus and stops,
    // or computes an area.
    Outcome out;
    switch (shape) {
    case 1: {
        // A blank box is only focused, with no message and no area.
        if (blank(outDia)) {
            out.focus = Box::OutDia;
            break;
        }
        // A box that is not blank but no number still yields an area, computed from 0, together
        // with the error.
        const double d = readDimension(outDia, out.error);
        out.area = areaText(d * Pi * d / 4, true, out.error);
        break;
    }
    case 2: {
        if (blank(outDia)) {
            out.focus = Box::OutDia;
            break;
        }
        if (blank(inDia)) {
            out.focus = Box::InDia;
            break;
        }
        // This comparison uses Val, not the Single reads below: outer 6 and inner 10 focus the
        // inner box, while equal diameters pass and give an area of 0.
        if (vb::Val(outDia.trimmed()) < vb::Val(inDia.trimmed())) {
            out.focus = Box::InDia;
            break;
        }
        const double outer = readDimension(outDia, out.error);
        const double inner = readDimension(inDia, out.error);
        // Example: outer 10 and inner 6 give (100 - 36) * 3.1415926 / 4 = 50.2654816, then rounded
        // to a Single.
        out.area = areaText((outer * Pi * outer - inner * Pi * inner) / 4, false, out.error);
        break;
    }
    case 3: {
        if (blank(width)) {
            out.focus = Box::Width;
            break;
        }
        if (blank(thick)) {
            out.focus = Box::Thick;
            break;
        }
        const double w = readDimension(width, out.error);
        const double t = readDimension(thick, out.error);
        // Example: width 20 and thickness 2 give 40.
        out.area = areaText(w * t, false, out.error);
        break;
    }
    // Shape 0 (nothing chosen), shape 4 and any other value return the empty Outcome, so the
    // button changes nothing.
    default:
        break;
    }
    return out;
}

// ---------------------------------------------------------------------------

frmMaterial::frmMaterial(SetupContext& context, QWidget* parent) : QDialog(parent), ctx_(context)
{
    // The controls must exist before connectEvents wires them and before Form_Load fills them; the
    // watcher is handed Form_Activate to call.
    buildControls();
    connectEvents();
    activation_ = new platform::ActivationWatcher(this, [this] { Form_Activate(); });
    Form_Load();
}

frmMaterial::~frmMaterial() = default;

void frmMaterial::buildControls()
{
    // 8805 x 8040 twips outside: a fixed border of 3 pixels and a caption of 25.
    makeFixedDialog(*this, QStringLiteral("frmMaterial"), QStringLiteral("试品测试参数设置"), 8715, 7575);

    JbZl = addFrame(this, QStringLiteral("JbZl"), QStringLiteral("基本资料"), twipsRect(120, 120, 3855, 2895));
    // Each row sits 480 twips below the previous one, starting at 360; labels are placed 60 lower
    // than their boxes so the texts line up.
    const auto row = [](int index) { return 360 + index * 480; };
    Label2 = addLabel(JbZl, QStringLiteral("Label2"), QStringLiteral("试品编号"), twipsRect(240, row(0) + 60, 1095, 255));
    txtMaterialNo = addTextBox(JbZl, QStringLiteral("txtMaterialNo"), twipsRect(1380, row(0), 1815, 315));
    Label1 = addLabel(JbZl, QStringLiteral("Label1"), QStringLiteral("试品名称"), twipsRect(240, row(1) + 60, 1095, 255));
    txtMaterialName = addTextBox(JbZl, QStringLiteral("txtMaterialName"), twipsRect(1380, row(1), 1815, 315));
    Label3 = addLabel(JbZl, QStringLiteral("Label3"), QStringLiteral("试品跨距"), twipsRect(240, row(2) + 60, 1095, 255));
    txtStufflen = addTextBox(JbZl, QStringLiteral("txtStufflen"), twipsRect(1380, row(2), 1815, 315));
    Label17 = addLabel(JbZl, QStringLiteral("Label17"), QStringLiteral("mm"), twipsRect(3255, row(2) + 60, 495, 255));
    Label4 = addLabel(JbZl, QStringLiteral("Label4"), QStringLiteral("断点比例"), twipsRect(240, row(3) + 60, 1095, 255));
    txtEndCap = addTextBox(JbZl, QStringLiteral("txtEndCap"), twipsRect(1380, row(3), 1815, 315));
    Label18 = addLabel(JbZl, QStringLiteral("Label18"), QStringLiteral("%"), twipsRect(3255, row(3) + 60, 495, 255));
    Label5 = addLabel(JbZl, QStringLiteral("Label5"), QStringLiteral("试品形状"), twipsRect(240, row(4) + 60, 1095, 255));
    ComboSpXz = addDropDownList(JbZl, QStringLiteral("ComboSpXz"), twipsRect(1380, row(4), 1815, 315));

    XzCs = addFrame(this, QStringLiteral("XzCs"), QStringLiteral("形状参数"), twipsRect(4080, 120, 4515, 2895));
    Label9 = addLabel(XzCs, QStringLiteral("Label9"), QStringLiteral("内径"), twipsRect(240, row(0) + 60, 615, 255));
    txtInDia = addTextBox(XzCs, QStringLiteral("txtInDia"), twipsRect(840, row(0), 1095, 315));
    Label12 = addLabel(XzCs, QStringLiteral("Label12"), QStringLiteral("mm"), twipsRect(1980, row(0) + 60, 375, 255));
    Label6 = addLabel(XzCs, QStringLiteral("Label6"), QStringLiteral("外径"), twipsRect(2400, row(0) + 60, 615, 255));
    txtOutDia = addTextBox(XzCs, QStringLiteral("txtOutDia"), twipsRect(3000, row(0), 1035, 315));
    Label14 = addLabel(XzCs, QStringLiteral("Label14"), QStringLiteral("mm"), twipsRect(4080, row(0) + 60, 375, 255));
    Label7 = addLabel(XzCs, QStringLiteral("Label7"), QStringLiteral("宽度"), twipsRect(240, row(1) + 60, 615, 255));
    txtWidth = addTextBox(XzCs, QStringLiteral("txtWidth"), twipsRect(840, row(1), 1095, 315));
    Label13 = addLabel(XzCs, QStringLiteral("Label13"), QStringLiteral("mm"), twipsRect(1980, row(1) + 60, 375, 255));
    Label10 = addLabel(XzCs, QStringLiteral("Label10"), QStringLiteral("厚度"), twipsRect(2400, row(1) + 60, 615, 255));
    txtThick = addTextBox(XzCs, QStringLiteral("txtThick"), twipsRect(3000, row(1), 1035, 315));
    Label15 = addLabel(XzCs, QStringLiteral("Label15"), QStringLiteral("mm"), twipsRect(4080, row(1) + 60, 375, 255));
    Label8 = addLabel(XzCs, QStringLiteral("Label8"), QStringLiteral("面积"), twipsRect(240, row(2) + 60, 615, 255));
    txtArea = addTextBox(XzCs, QStringLiteral("txtArea"), twipsRect(840, row(2), 3195, 315));
    txtArea->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label16 = addLabel(XzCs, QStringLiteral("Label16"), QStringLiteral("mm2"), twipsRect(4080, row(2) + 60, 375, 255));
    chkSysZero = addCheckBox(XzCs, QStringLiteral("chkSysZero"), QStringLiteral("系统自动归零"),
                             twipsRect(240, row(3), 2655, 315));
    CmdCalculate = addButton(XzCs, QStringLiteral("CmdCalculate"), QStringLiteral("计算"),
                             twipsRect(3000, row(3) - 30, 1215, 375));
    Label11 = addLabel(XzCs, QStringLiteral("Label11"), QStringLiteral("测试标准"), twipsRect(240, row(4) + 60, 1095, 255));
    ComboCsBz = addDropDownList(XzCs, QStringLiteral("ComboCsBz"), twipsRect(1380, row(4), 2895, 315));

    Frame1 = addFrame(this, QStringLiteral("Frame1"), QStringLiteral("扩展资料"), twipsRect(120, 3120, 8475, 1455));
    // The extended frame uses a tighter pitch: 300 twips plus 360 per row.
    const auto extRow = [](int index) { return 300 + index * 360; };
    Label19 = addLabel(Frame1, QStringLiteral("Label19"), QStringLiteral("上跨距:"), twipsRect(240, extRow(0) + 30, 1275, 255));
    txtx = addTextBox(Frame1, QStringLiteral("txtx"), twipsRect(1560, extRow(0), 2535, 300));
    Label20 = addLabel(Frame1, QStringLiteral("Label20"), QStringLiteral("下跨距:"), twipsRect(240, extRow(1) + 30, 1275, 255));
    txty = addTextBox(Frame1, QStringLiteral("txty"), twipsRect(1560, extRow(1), 2535, 300));
    Label21 = addLabel(Frame1, QStringLiteral("Label21"), QStringLiteral("力衰减率："), twipsRect(240, extRow(2) + 30, 1275, 255));
    txtz = addTextBox(Frame1, QStringLiteral("txtz"), twipsRect(1560, extRow(2), 2535, 300));
    txtz->setToolTip(QStringLiteral("当前值同前一秒内峰值比"));
    Label22 = addLabel(Frame1, QStringLiteral("Label22"), QStringLiteral("上公差："), twipsRect(4320, extRow(0) + 30, 1275, 255));
    txtAxx = addTextBox(Frame1, QStringLiteral("txtAxx"), twipsRect(5640, extRow(0), 2535, 300));
    Label23 = addLabel(Frame1, QStringLiteral("Label23"), QStringLiteral("下公差："), twipsRect(4320, extRow(1) + 30, 1275, 255));
    txtAyy = addTextBox(Frame1, QStringLiteral("txtAyy"), twipsRect(5640, extRow(1), 2535, 300));
    Label24 = addLabel(Frame1, QStringLiteral("Label24"), QStringLiteral("保留："), twipsRect(4320, extRow(2) + 30, 1275, 255));
    txtAzz = addTextBox(Frame1, QStringLiteral("txtAzz"), twipsRect(5640, extRow(2), 2535, 300));

    // The built-in headers come from Columns; Form_Load replaces them with language texts when a
    // language file exists.
    lsvSpSZ = addReportList(this, QStringLiteral("lsvSpSZ"), twipsRect(120, 4680, 8475, 2280));
    QStringList headers;
    QList<int> widths;
    for (const ListColumn& c : Columns) {
        headers << QString::fromUtf16(c.header);
        widths << c.width;
    }
    setColumns(lsvSpSZ, headers, widths);

    CmdInsert = addButton(this, QStringLiteral("CmdInsert"), QStringLiteral("插入数据"), twipsRect(1920, 7080, 1215, 375));
    cmdModify = addButton(this, QStringLiteral("cmdModify"), QStringLiteral("修改数据"), twipsRect(3255, 7080, 1215, 375));
    cmdOk = addButton(this, QStringLiteral("cmdOk"), QStringLiteral("保存"), twipsRect(4590, 7080, 1215, 375));
    cmdDel = addButton(this, QStringLiteral("cmdDel"), QStringLiteral("删除数据"), twipsRect(5925, 7080, 1215, 375));
    cmdClose = addButton(this, QStringLiteral("cmdClose"), QStringLiteral("关闭"), twipsRect(7260, 7080, 1215, 375));
    // Save starts disabled; only CmdInsert_Click and cmdModify_Click enable it.
    cmdOk->setEnabled(false);

    // Locked when the window opens.
    for (QLineEdit* box : {txtMaterialNo, txtMaterialName, txtEndCap, txtInDia, txtOutDia, txtWidth, txtThick, txtArea}) {
        box->setReadOnly(true);
    }
}

void frmMaterial::connectEvents()
{
    // Only a mouse click on a row runs lsvSpSZ_ItemClick; moving the current row with the keyboard
    // does not fill the boxes.
    connect(lsvSpSZ, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { lsvSpSZ_ItemClick(item); });
    connect(CmdInsert, &QPushButton::clicked, this, [this] { CmdInsert_Click(); });
    connect(cmdModify, &QPushButton::clicked, this, [this] { cmdModify_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(CmdCalculate, &QPushButton::clicked, this, [this] { CmdCalculate_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
}

void frmMaterial::message(const QString& key, MsgIcon icon, const QString& titleKey)
{
    // The message comes from this window's section and the title from the system section.
    ctx_.prompts.message(ctx_.loadStr(Section, key), icon, ctx_.loadStr(QStringLiteral("system"), titleKey));
}

void frmMaterial::Form_Load()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("Form_Load"));
    // AddStandTest runs before the language check, so the standards list is filled even without a
    // language file.
    AddStandTest();
    // Without a language file the window keeps its built-in texts, the shape list stays empty and
    // RefishShow is never reached, so the specimen list stays empty too.
    if (!ctx_.languageFileExists()) {
        return;
    }
    err.attempt([&] {
        const auto text = [&](const char* key) { return ctx_.loadStr(Section, QString::fromLatin1(key)); };
        const auto shared = [&](const char* key) {
            return ctx_.loadStr(QStringLiteral("system"), QString::fromLatin1(key));
        };
        setWindowTitle(text("Ctr1"));
        JbZl->setTitle(text("Ctr13"));
        Label2->setText(text("Ctr14"));
        Label1->setText(text("Ctr3"));
        Label3->setText(text("Ctr4"));
        Label4->setText(text("Ctr5"));
        Label5->setText(text("Ctr6"));
        XzCs->setTitle(text("Ctr15"));
        Label9->setText(text("Ctr7"));
        Label6->setText(text("Ctr8"));
        Label7->setText(text("Ctr9"));
        Label10->setText(text("Ctr10"));
        Label8->setText(text("Ctr11"));
        chkSysZero->setText(text("Ctr27"));
        CmdCalculate->setText(text("Ctr16"));
        Label11->setText(text("Ctr12"));
        Frame1->setTitle(text("Ctr28"));
        Label19->setText(text("Ctr29"));
        Label20->setText(text("Ctr30"));
        Label21->setText(text("Ctr31"));
        Label22->setText(text("Ctr32"));
        Label23->setText(text("Ctr33"));
        Label24->setText(text("Ctr34"));
        CmdInsert->setText(text("Ctr17"));
        cmdModify->setText(text("Ctr19"));
        cmdOk->setText(shared("Save"));
        cmdDel->setText(text("Ctr18"));
        cmdClose->setText(shared("BtnClose"));

        QStringList headers;
        for (const ListColumn& c : Columns) {
            // The header keys follow Columns, so the language file names each column by its Ctr
            // key.
            headers << text(c.key);
        }
        lsvSpSZ->setHeaderLabels(headers);

        const QSignalBlocker block(ComboSpXz);
        // The four shapes in list order. CmdCalculate_Click passes the index + 1, so the first
        // three entries are the calculator's shapes 1 to 3 and the fourth has no formula.
        for (const char* key : {"Ctr23", "Ctr24", "Ctr25", "Ctr26"}) {
            ComboSpXz->addItem(text(key));
        }
        ComboSpXz->setCurrentIndex(-1);
    });
    // Runs after the lambda whether or not the texts loaded.
    RefishShow();
}

void frmMaterial::Form_Activate()
{
    // On each activation the first row is selected and copied into the boxes, which also disables
    // Save.
    if (lsvSpSZ->topLevelItemCount() > 0) {
        QTreeWidgetItem* first = lsvSpSZ->topLevelItem(0);
        lsvSpSZ->setCurrentItem(first);
        lsvSpSZ_ItemClick(first);
    }
}

void frmMaterial::AddStandTest()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("AddStandTest"));
    core::Recordset rs;
    const bool ran =
        err.attempt([&] { rs = StandardTable(ctx_.db).names(); });
    // A failed query and an empty table both show the Ctr22 hint and leave ComboCsBz unchanged;
    // cmdOk_Click later refuses to save while the standard text is empty.
    if (!ran || rs.RecordCount() == 0) {
        message(QStringLiteral("Ctr22"), MsgIcon::Information, QStringLiteral("Hintinfo"));
        return;
    }
    ComboCsBz->clear();
    err.attempt([&] {
        for (int row = 0; row < rs.RecordCount(); ++row) {
            // The entries are the stName values in recordset order; showStoredItem later looks for
            // a row's standard among them.
            ComboCsBz->addItem(fieldText(rs.value(row, QStringLiteral("stName"))));
        }
    });
    ComboCsBz->setCurrentIndex(-1);
}

void frmMaterial::RefishShow()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("RefishShow"));
    const WaitCursor wait;
    core::Recordset rs;
    const bool ran = err.attempt([&] { rs = SpecimenTable(ctx_.db).all(); });
    // The list is cleared even when the query failed, so a failure leaves it empty rather than
    // showing old rows.
    lsvSpSZ->clear();
    if (!ran) {
        return;
    }
    err.attempt([&] {
        const int columns = static_cast<int>(std::size(Columns));
        for (int row = 0; row < rs.RecordCount(); ++row) {
            auto* item = new QTreeWidgetItem;
            // A row gets only as many columns as both Columns and the recordset have; extra fields
            // are ignored and missing ones stay empty.
            for (int column = 0; column < columns && column < rs.fieldCount(); ++column) {
                item->setText(column, fieldText(rs.value(row, column)));
            }
            lsvSpSZ->addTopLevelItem(item);
        }
    });
    rs.Close();
}

void frmMaterial::lsvSpSZ_ItemClick(QTreeWidgetItem* item)
{
    ErrorScope err(ctx_.prompts, QStringLiteral("lsvSpSZ_ItemClick"));
    if (item == nullptr) {
        return;
    }
    txtMaterialNo->setText(item->text(0));
    txtMaterialName->setText(item->text(1));
    txtStufflen->setText(item->text(2));
    txtEndCap->setText(item->text(3));
    // Kept for saveRow, which writes this text back on a modify when no shape entry is selected.
    storedShape_ = item->text(4);
    showStoredItem(ComboSpXz, storedShape_);
    txtInDia->setText(item->text(5));
    txtOutDia->setText(item->text(6));
    txtWidth->setText(item->text(7));
    txtThick->setText(item->text(8));
    txtArea->setText(item->text(9));
    txtx->setText(item->text(12));
    txty->setText(item->text(13));
    txtz->setText(item->text(14));
    txtAxx->setText(item->text(15));
    txtAyy->setText(item->text(16));
    txtAzz->setText(item->text(17));
    // Only the exact text YES checks the box, which matches what saveRow writes.
    chkSysZero->setChecked(item->text(10) == QLatin1String("YES"));
    showStoredItem(ComboCsBz, item->text(11));
    // Showing a row disables Save, but InsertMode_ and the box locks stay as they were.
    cmdOk->setEnabled(false);
}

bool frmMaterial::isLocked(const QWidget* control)
{
    // A text box counts as locked by its read-only flag, because UnLockORdata toggles only that
    // flag; any other control counts as locked when it is disabled.
    if (const auto* box = qobject_cast<const QLineEdit*>(control)) {
        return box->isReadOnly();
    }
    return !control->isEnabled();
}

void frmMaterial::UnLockORdata(bool locked)
{
    ErrorScope err(ctx_.prompts, QStringLiteral("UnLockORdata"));
    // These are the same eight boxes the constructor locks. txtStufflen and the extended boxes are
    // never locked and stay editable at all times.
    for (QLineEdit* box : {txtMaterialNo, txtMaterialName, txtEndCap, txtOutDia, txtInDia, txtWidth, txtThick, txtArea}) {
        box->setReadOnly(locked);
    }
    ComboSpXz->setEnabled(!locked);
    ComboCsBz->setEnabled(!locked);
}

void frmMaterial::CmdInsert_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("CmdInsert_Click"));
    // Clears the fifteen text boxes and the standard choice; the shape choice and the auto-zero
    // box keep what was shown.
    for (QLineEdit* box : {txtMaterialNo, txtMaterialName, txtEndCap, txtOutDia, txtInDia, txtWidth, txtThick, txtArea}) {
        box->clear();
    }
    ComboCsBz->setCurrentIndex(-1);
    for (QLineEdit* box : {txtStufflen, txtx, txty, txtz, txtAxx, txtAyy, txtAzz}) {
        box->clear();
    }
    cmdOk->setEnabled(true);
    // With InsertMode_ set, cmdOk_Click requires that the number does not exist yet.
    InsertMode_ = true;
    UnLockORdata(false);
}

void frmMaterial::cmdModify_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdModify_Click"));
    cmdOk->setEnabled(true);
    // Modify reuses the values shown; cmdOk_Click then requires that the number already exists.
    InsertMode_ = false;
    UnLockORdata(false);
}

void frmMaterial::cmdOk_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdOk_Click"));

    // The number is a positive whole number that the text states as a whole,
    // so that it reads the same with "." or with the locale's notation.
    const QString numberText = txtMaterialNo->text();
    bool valid = false;
    qint32 number = 0;
    // For example 12 passes. 12.5 fails as not whole, 0 fails as below 1, and 12abc fails already
    // at IsNumeric.
    err.attempt([&] {
        if (!vb::IsNumeric(numberText)) {
            return;
        }
        const double value = vb::Val(numberText.trimmed());
        valid = value == vb::CDbl(numberText) && std::trunc(value) == value && value >= 1 &&
                value <= std::numeric_limits<qint32>::max();
        number = valid ? static_cast<qint32>(value) : 0;
    });
    if (!valid) {
        // The error state from the attempt is cleared first, so the Ctr20 hint is the only
        // message.
        err.clear();
        message(QStringLiteral("Ctr20"), MsgIcon::Information, QStringLiteral("Hintinfo"));
        txtMaterialNo->setFocus();
        return;
    }
    // An empty standard only moves the focus, with no message.
    if (ComboCsBz->currentText().isEmpty()) {
        ComboCsBz->setFocus();
        return;
    }

    core::Recordset found;
    // A failed lookup is reported at once with this procedure's name and ends the save, leaving
    // Save enabled.
    try {
        found = SpecimenTable(ctx_.db).byId(number);
    } catch (const VbException& e) {
        ctx_.prompts.message(ErrorScope::messageText(err.name(), e.error()), MsgIcon::Information,
                             ErrorScope::title());
        return;
    }
    // The recordset is asked only for its count and is closed before the mode checks.
    const bool exists = found.RecordCount() > 0;
    found.Close();
    // An insert needs a new number and a modify needs an existing one; both refusals keep Save
    // enabled.
    if (InsertMode_ && exists) {
        message(QStringLiteral("Ctr21"), MsgIcon::Critical, QStringLiteral("Errinfo"));
        return;
    }
    if (!InsertMode_ && !exists) {
        message(QStringLiteral("Ctr35"), MsgIcon::Information, QStringLiteral("Hintinfo"));
        return;
    }

    try {
        saveRow(number, InsertMode_);
    } catch (const VbException& e) {
        // Reported by this procedure's box; Save stays available.
        err.raise(e.error());
        return;
    }
    // Only a stored row reloads the list and disables Save.
    RefishShow();
    cmdOk->setEnabled(false);
}

// Writes the boxes as the row of the number. Throws VbException when a value
// cannot be read or the row cannot be stored.
void frmMaterial::saveRow(qint32 number, bool insert)
{
    const QString name = txtMaterialName->text().trimmed();
    double stufflen = boxNumber(txtStufflen);
    // A zero or empty span is stored as 1, but its box is left as it is, unlike the boxes below.
    if (stufflen == 0) {
        stufflen = 1;
    }
    // A zero dimension or extended value becomes 1, in its box too.
    for (QLineEdit* box : {txtInDia, txtOutDia, txtWidth, txtThick, txtx, txty, txtz, txtAxx, txtAyy, txtAzz}) {
        // The box is rewritten before the values are read, so the row and the box agree: an empty
        // txtWidth becomes 1 and is stored as 1. txtEndCap is not in this list, so its 0 is stored
        // as 0.
        if (boxNumber(box) == 0) {
            box->setText(QStringLiteral("1"));
        }
    }
    double area = boxNumber(txtArea);
    // A zero area is stored as 1 without changing txtArea.
    if (area == 0) {
        area = 1;
    }
    const SpecimenRow values{
        name,
        stufflen,
        boxNumber(txtEndCap),
        // A row's shape that the list does not have stays as stored.
        !insert && ComboSpXz->currentIndex() < 0 ? storedShape_ : ComboSpXz->currentText().trimmed(),
        boxNumber(txtInDia),
        boxNumber(txtOutDia),
        boxNumber(txtWidth),
        boxNumber(txtThick),
        boxNumber(txtx),
        boxNumber(txty),
        boxNumber(txtz),
        boxNumber(txtAxx),
        boxNumber(txtAyy),
        boxNumber(txtAzz),
        area,
        chkSysZero->isChecked() ? QStringLiteral("YES") : QStringLiteral("NO"),
        ComboCsBz->currentText().trimmed(),
    };
    const SpecimenTable table(ctx_.db);
    // insert and update take the same values; which one runs follows InsertMode_ as it was checked
    // in cmdOk_Click.
    if (insert) {
        table.insert(number, values);
    } else {
        table.update(number, values);
    }
}

void frmMaterial::cmdDel_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("cmddel_Click"));
    // Only an empty number is refused. The number is then read with Val, so 12abc removes row 12.
    if (txtMaterialNo->text().trimmed().isEmpty()) {
        txtMaterialNo->setFocus();
        return;
    }
    const bool deleted = err.attempt([&] {
        SpecimenTable(ctx_.db).remove(numberParam(boxNumber(txtMaterialNo)));
    });
    if (deleted) {
        // The list shows the table: the row of the typed number is gone.
        RefishShow();
    }
}

void frmMaterial::CmdCalculate_Click()
{
    ErrorScope err(ctx_.prompts, QStringLiteral("CmdCalculate_Click"));
    // currentIndex is -1 when nothing is chosen, which gives shape 0 and so no formula.
    const CrossSection::Outcome out = CrossSection::calculate(ComboSpXz->currentIndex() + 1, txtOutDia->text(),
                                                              txtInDia->text(), txtWidth->text(), txtThick->text());
    // A blank box, or a tube's inner diameter larger than its outer one, only gets the focus;
    // nothing is written and no message is shown.
    switch (out.focus) {
    case CrossSection::Box::OutDia:
        txtOutDia->setFocus();
        return;
    case CrossSection::Box::InDia:
        txtInDia->setFocus();
        return;
    case CrossSection::Box::Width:
        txtWidth->setFocus();
        return;
    case CrossSection::Box::Thick:
        txtThick->setFocus();
        return;
    case CrossSection::Box::None:
        break;
    }
    // An area is written even when error is set, for example when a bad inner diameter was counted
    // as 0; the error is reported after the text is shown.
    if (out.area) {
        txtArea->setText(*out.area);
    }
    if (out.error.isSet()) {
        err.raise(out.error);
    }
}

void frmMaterial::cmdClose_Click()
{
    // closing_ is never reset, so only the first call closes the window and reopens the guide; any
    // later call returns at once.
    if (closing_) {
        return;
    }
    closing_ = true;
    ErrorScope err(ctx_.prompts, QStringLiteral("cmdClose_Click"));
    // The window is closed before the guide is shown, and qovguide is cleared only after showGuide
    // returns, so it is still set while the guide starts.
    QDialog::done(QDialog::Rejected);
    if (ctx_.batch.qovguide != 0) {
        showGuide(ctx_);
        ctx_.batch.qovguide = 0;
    }
}

void frmMaterial::reject()
{
    // Routed through cmdClose_Click so that Escape and the close box reopen the guide too.
    cmdClose_Click();
}

} // namespace strevant::setup
