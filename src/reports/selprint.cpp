/*
 * Holds the state behind the print selection window and moves it between the settings, the
 * Head/Body profile entries and the window. Every read and change first calls ensureLoaded, so the
 * first access runs Form_Load. closeWindow writes the state back and empties it, so the next
 * access loads afresh. Changes that can move other values (ticks, column choices, list ticks, the
 * kind) call notify, and a window registered with setOnChanged redraws on it; the text setters
 * only store. showModal loads the state, lets the window run and then closes it. QovFormulainWrite
 * stands apart and updates one field of a formula catalogue table.
 */
#include "reports/selprint.h"

#include "core/appstate.h"
#include "core/dbconnection.h"
#include "core/language.h"
#include "core/modulesub.h"
#include "platform/deferrederror.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "records/recordsport.h"
#include "results/resultlist.h"
#include "specialreport/resultcodes.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace strevant::reports {

namespace vb = platform::vb;
using platform::ErrorScope;
using platform::VbException;

namespace {

const QString LoadName = QStringLiteral("Form_Load(frmselPrint)");
const QString UnloadName = QStringLiteral("Form_Unload(frmselPrint)");

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// These built-in labinfo captions stay in use when no language file exists; otherwise SelPrint
// Ctr14 onward replaces them.
const std::array<const char*, SelPrint::HeaderPairs> LabinfoCaptions = {
    "产品编号", "产品名称", "产品阶段", "试验日期", "报告编号", "测试项目", "测试员", "打印日期", "样品描述"};

// The kind presets: boxes ticked up to (others unticked), then columns set
// to result numbers.
struct Preset {
    // results holds 1-based result numbers; putCombo receives each one minus 1.
    int ticked;
    std::vector<int> results;
};
// Kinds 1 to 3 index these presets and kind 4 has none. Kind 2, for example, ticks the first four
// columns and sets columns 0 to 3 to list entries 1, 4, 2 and 25.
const std::array<Preset, 3> Presets = {Preset{6, {2, 5, 6, 8, 20, 16}}, Preset{4, {2, 5, 3, 26}},
                                       Preset{6, {1, 3, 4, 18, 17, 19}}};
// These are the column choices of Command2, also 1-based.
constexpr std::array<int, SelPrint::Columns> DefaultColumns = {1, 3, 4, 5, 18, 17, 22, 21};

// The catalogue's columns in table order.
constexpr std::array<const char*, 6> CatalogueColumns = {"formulaNo", "formulaName", "formula",
                                                         "[check]",   "formStr",     "formNote"};

} // namespace

// Counts the show, lets onShow act on the selection, then closes it as the close box would; the
// closeWindow that follows in SelPrint::showModal then finds nothing loaded and returns.
void SelPrintWindowStandIn::showModal(SelPrint& selection)
{
    ++shown;
    if (onShow) {
        onShow(selection);
    }
    selection.closeWindow();
}

SelPrint::SelPrint(const SelPrintBindings& bindings) : b_(bindings) {}

QDate SelPrint::today() const
{
    return b_.today ? b_.today() : QDate::currentDate();
}

QString SelPrint::loadStr(const char* section, const QString& key) const
{
    return b_.sub.loadStr(QString::fromLatin1(section), key);
}

qint16 SelPrint::numberOf(const QString& text) const
{
    // Val reads the leading number, so an empty or non-numeric entry gives 0.
    return vb::CInt(vb::Val(text));
}

void SelPrint::notify()
{
    if (changed_) {
        changed_();
    }
}

void SelPrint::ensureLoaded()
{
    // Once loaded, the state stays until closeWindow, so later reads see the operator's changes
    // rather than the stored values.
    if (!loaded_) {
        Form_Load();
    }
}

void SelPrint::showModal()
{
    ensureLoaded();
    // Even without a window the state is loaded and closed, so a full load is still written back
    // once.
    if (window_ == nullptr) {
        closeWindow();
        return;
    }
    shown_ = true;
    window_->showModal(*this);
    shown_ = false;
    // A window that returned without closing is closed as its close box does.
    closeWindow();
}

void SelPrint::Form_Load()
{
    // Everything is reset before any source is read, so nothing from an earlier load survives.
    s_ = State{};
    s_.captions = {{QStringLiteral("frmSelPrint"), S("设定打印项")}, {QStringLiteral("framCoInfo"), S("打印相关信息")},
                   {QStringLiteral("Label4"), S("名称")},           {QStringLiteral("Label2"), S("地址")},
                   {QStringLiteral("Label3"), S("传真")},           {QStringLiteral("TelName"), S("电话")},
                   {QStringLiteral("Frame1"), S("简易报表信息设置")},
                   {QStringLiteral("labt"), S("请选择打印项，最多不能超过6项")},
                   {QStringLiteral("chkShow"), S("以后不再显示")}, {QStringLiteral("cmdClose"), S("确定")}};
    for (int k = 0; k < HeaderPairs; ++k) {
        s_.captions[QStringLiteral("labinfo(%1)").arg(k)] = S(LabinfoCaptions[std::size_t(k)]);
    }
    // -1 is each column's no-choice index.
    s_.comboIndex.fill(-1);
    // loaded_ is set before the setters called below, which call ensureLoaded and would otherwise
    // start Form_Load again.
    loaded_ = true;
    loadedFully_ = false;

    ErrorScope err(b_.prompts, LoadName);
    // 1. Without the language file nothing is read.
    if (b_.language.LangFilePath.isEmpty() || !QFileInfo::exists(b_.language.LangFilePath)) {
        // loadedFully_ stays false, so closeWindow writes none of the built-in defaults to the
        // settings.
        notify();
        return;
    }
    loadedFully_ = true;
    // 2. Captions.
    auto caption = [&](const char* control, const char* section, const char* key) {
        s_.captions[QString::fromLatin1(control)] = loadStr(section, QString::fromLatin1(key));
    };
    caption("frmSelPrint", "SelPrint", "Ctr1");
    caption("framCoInfo", "SelPrint", "Ctr2");
    caption("Label4", "SelPrint", "Ctr5");
    caption("Label2", "SelPrint", "Ctr6");
    caption("Label3", "SelPrint", "Ctr7");
    caption("TelName", "SelPrint", "Ctr27");
    caption("Frame1", "SelPrint", "Ctr13");
    for (int k = 0; k < HeaderPairs; ++k) {
        s_.captions[QStringLiteral("labinfo(%1)").arg(k)] = loadStr("SelPrint", QStringLiteral("Ctr%1").arg(14 + k));
    }
    caption("labt", "SelPrint", "Ctr23");
    caption("chkShow", "SelPrint", "Ctr3");
    caption("cmdClose", "system", "BtnOk");

    // 3. Company block.
    const platform::SettingsStore& st = b_.settings;
    s_.txtName = core::companyName(b_.sub, st);
    s_.txtaddress = st.read(QStringLiteral("Settings"), QStringLiteral("CoAddress"));
    s_.txtfax = st.read(QStringLiteral("Settings"), QStringLiteral("Cofas"));
    err.attempt([&] {
        // prShow defaults to 1; setChkShow accepts 0 to 2 and throws for anything else, inside the
        // attempt.
        const QString shown = st.read(QStringLiteral("Settings"), QStringLiteral("prShow"), QStringLiteral("1"));
        setChkShow(vb::CInt(QStringView(shown)));
    });

    // 4. Header boxes.
    s_.txtInfo[0] = QString::number(b_.specimen.CurrentStuffId);
    const QString label = b_.specimenLabel ? b_.specimenLabel() : QString();
    // Only the text after the first character 0xFF0D is kept; a label without that character is
    // used whole.
    const qsizetype dash = label.indexOf(QChar(0xFF0D));
    s_.txtInfo[1] = dash >= 0 ? label.mid(dash + 1) : label;
    s_.txtInfo[2] = b_.sub.SetloadParStr(QStringLiteral("Head"), QStringLiteral("Head4"));
    s_.txtInfo[3] = b_.files.CurrentTestDate;
    s_.txtInfo[4] = b_.sub.SetloadParStr(QStringLiteral("Head"), QStringLiteral("Head1"));
    s_.txtInfo[5] = b_.sub.SetloadParStr(QStringLiteral("Head"), QStringLiteral("Head3"));
    s_.txtInfo[6] = b_.sub.SetloadParStr(QStringLiteral("Head"), QStringLiteral("Head2"));
    // Boxes 3 and 7 come from the current test date and today, not from the profile.
    s_.txtInfo[7] = today().toString(QStringLiteral("yyyy-MM-dd"));
    s_.txtInfo[8] = b_.sub.SetloadParStr(QStringLiteral("Head"), QStringLiteral("Head6"));
    s_.TelText = st.read(QStringLiteral("SysPrintf"), QStringLiteral("F"));

    // 5. Special-report header texts.
    for (int i = 0; i < SpecialTexts; ++i) {
        s_.text[std::size_t(i)] = b_.sub.SetloadParStr(QStringLiteral("Head"), QStringLiteral("Head%1").arg(8 + i));
    }

    // 6. No result list: stop.
    if (lstViewInput_ == nullptr) {
        notify();
        return;
    }

    // 7. The first test's results.
    err.attempt([&] {
        // The list holds the rows before the first No.:2 heading, with the No.:1 heading skipped;
        // all of them start unticked.
        const int rows = lstViewInput_->rowCount();
        for (int r = 0; r < rows; ++r) {
            const results::ResultRow row = lstViewInput_->rowAt(r);
            if (row.number.startsWith(QStringLiteral("No.:1"))) {
                continue;
            }
            if (row.number.startsWith(QStringLiteral("No.:2"))) {
                break;
            }
            s_.listItem << row.item;
        }
        s_.checked.assign(std::size_t(s_.listItem.size()), false);
    });

    // 8. Ticks from "Body1".
    const QString body = b_.sub.SetloadParStr(QStringLiteral("Body"), QStringLiteral("Body1"));
    // Body1 holds one character per list item, as cmdClose_Click writes it, and '1' ticks. With
    // three items, 1011 ticks items 0 and 2 and its fourth character is ignored; a shorter string
    // leaves the remaining items unticked.
    for (int i = 0; i < body.size() && i < s_.listItem.size(); ++i) {
        s_.checked[std::size_t(i)] = body[i] == QLatin1Char('1');
    }

    // 9. Special-report columns.
    err.attempt([&] { LoadSpecialSlots(); });

    // 10. Kind.
    err.attempt([&] {
        // setOption1 runs Option1_Click, which writes Head300 back. For kinds 1 to 3 it also
        // applies the preset, whose ticks and columns replace those just loaded.
        const qint16 kind = numberOf(b_.sub.SetloadParStr(QStringLiteral("Head"), QStringLiteral("Head300")));
        if (kind >= 1 && kind <= 4) {
            setOption1(kind - 1);
        }
    });
    notify();
}

void SelPrint::LoadSpecialSlots()
{
    // Head100 + k holds column k's 1-based result number and Head200 + k its tick state.
    std::array<qint16, Columns> number{};
    std::array<qint16, Columns> state{};
    for (int k = 0; k < Columns; ++k) {
        number[std::size_t(k)] = numberOf(b_.sub.SetloadParStr(QStringLiteral("Head"), QStringLiteral("Head%1").arg(100 + k)));
        state[std::size_t(k)] = numberOf(b_.sub.SetloadParStr(QStringLiteral("Head"), QStringLiteral("Head%1").arg(200 + k)));
    }
    // Every column offers the same list, the labels of result numbers 1 to ResultCodeCount.
    for (int k = 0; k < Columns; ++k) {
        QStringList& list = s_.combo[std::size_t(k)];
        list.clear();
        for (qint16 j = 1; j <= specialreport::ResultCodeCount; ++j) {
            list << specialreport::TestLable(j);
        }
    }
    // A value that cannot be put into its control leaves that column as it
    // was; the failure is reported once the loading ends.
    std::optional<VbException> failure;
    for (int k = 0; k < Columns; ++k) {
        try {
            // A stored 0 becomes index -1, no choice.
            putCombo(k, number[std::size_t(k)] - 1);
        } catch (const VbException& e) {
            failure = e;
        }
    }
    // Ticks go through setCheck1 in column order, so Check1_Click closes gaps: stored states 0
    // then 1 end with both columns ticked.
    for (int k = 0; k < Columns; ++k) {
        try {
            setCheck1(k, state[std::size_t(k)]);
        } catch (const VbException& e) {
            failure = e;
        }
    }
    // Only the last failure is kept, and it is rethrown after every column has been tried.
    if (failure) {
        throw *failure;
    }
}

void SelPrint::putCombo(int index, int entry)
{
    const QStringList& list = s_.combo[std::size_t(index)];
    // -1 is allowed and gives the column empty text.
    if (entry < -1 || entry >= list.size()) {
        throw VbException(platform::vberr::InvalidPropertyValue);
    }
    s_.comboIndex[std::size_t(index)] = entry;
    s_.comboText[std::size_t(index)] = entry >= 0 ? list[entry] : QString();
}

void SelPrint::putCheck1(int index, int value)
{
    if (value < 0 || value > 2) {
        throw VbException(platform::vberr::InvalidPropertyValue);
    }
    int& box = s_.check[std::size_t(index)];
    // An unchanged value returns here, which is what ends the recursion between putCheck1 and
    // Check1_Click.
    if (box == value) {
        return;
    }
    box = value;
    // A 2 takes Check1_Click's unticking branch, which puts 0 into this column too, so it ends
    // unticked.
    Check1_Click(index);
}

// Keeps the ticks contiguous from column 0: ticking column k ticks every column before it, and
// unticking it unticks every column after. With columns 0 to 4 ticked, unticking 2 leaves 0 and 1.
void SelPrint::Check1_Click(int index)
{
    ErrorScope err(b_.prompts, QStringLiteral("Check1_Click"));
    err.attempt([&] {
        if (s_.check[std::size_t(index)] == 1) {
            for (int j = 0; j <= index; ++j) {
                putCheck1(j, 1);
            }
        } else {
            for (int j = index; j < Columns; ++j) {
                putCheck1(j, 0);
            }
        }
    });
}

void SelPrint::Option1_Click()
{
    ErrorScope err(b_.prompts, QStringLiteral("Option1_Click"));
    const int k = kindOf();
    err.attempt([&] {
        // The kind is written at once, while column choices wait for Command3; kinds 0 and 4 stop
        // after this write.
        b_.sub.WriteloadParStr(QStringLiteral("Head"), QStringLiteral("Head300"), QString::number(k));
    });
    if (k < 1 || k > 3) {
        return;
    }
    const Preset& p = Presets[std::size_t(k - 1)];
    // Ticking column ticked - 1 ticks everything before it, and the first 0 clears the rest. Only
    // the first results.size() columns get a new choice; the others keep theirs.
    for (int c = 0; c < Columns; ++c) {
        err.attempt([&] { putCheck1(c, c < p.ticked ? 1 : 0); });
    }
    for (std::size_t c = 0; c < p.results.size(); ++c) {
        err.attempt([&] { putCombo(int(c), p.results[c] - 1); });
    }
}

int SelPrint::kindOf() const
{
    for (int i = 0; i < 4; ++i) {
        if (s_.option[std::size_t(i)]) {
            return i + 1;
        }
    }
    // Returns 0 when no option is set.
    return 0;
}

void SelPrint::chkShow_Click()
{
    ErrorScope err(b_.prompts, QStringLiteral("chkShow_Click"));
    err.attempt([&] {
        // The setting is written at once; a failed write is raised as a file access error inside
        // the attempt.
        if (!b_.settings.write(QStringLiteral("Settings"), QStringLiteral("prShow"), QString::number(s_.chkShow))) {
            throw VbException(platform::vberr::PathFileAccessError);
        }
    });
}

// --- Reads -------------------------------------------------------------------

QString SelPrint::caption(const QString& control)
{
    ensureLoaded();
    const auto it = s_.captions.find(control);
    // An unknown control name gives empty text.
    return it == s_.captions.end() ? QString() : it->second;
}

QString SelPrint::txtName()
{
    ensureLoaded();
    return s_.txtName;
}

QString SelPrint::txtaddress()
{
    ensureLoaded();
    return s_.txtaddress;
}

QString SelPrint::txtfax()
{
    ensureLoaded();
    return s_.txtfax;
}

QString SelPrint::TelText()
{
    ensureLoaded();
    return s_.TelText;
}

QString SelPrint::txtInfo(int k)
{
    ensureLoaded();
    // at() throws std::out_of_range for an index outside the state, here and in the other indexed
    // reads and writes.
    return s_.txtInfo.at(std::size_t(k));
}

QString SelPrint::labinfo(int k)
{
    return caption(QStringLiteral("labinfo(%1)").arg(k));
}

QString SelPrint::Text(int number)
{
    ensureLoaded();
    // Numbers start at 60, so Text(60) is the first special text.
    return s_.text.at(std::size_t(number - 60));
}

int SelPrint::listItemCount()
{
    ensureLoaded();
    return int(s_.listItem.size());
}

QString SelPrint::listItem(int row)
{
    ensureLoaded();
    return s_.listItem.at(row);
}

bool SelPrint::listItemChecked(int row)
{
    ensureLoaded();
    return s_.checked.at(std::size_t(row));
}

int SelPrint::chkShow()
{
    ensureLoaded();
    return s_.chkShow;
}

int SelPrint::Check1(int index)
{
    ensureLoaded();
    return s_.check.at(std::size_t(index));
}

QStringList SelPrint::Combo1List(int index)
{
    ensureLoaded();
    return s_.combo.at(std::size_t(index));
}

int SelPrint::Combo1Index(int index)
{
    ensureLoaded();
    return s_.comboIndex.at(std::size_t(index));
}

QString SelPrint::Combo1Text(int index)
{
    ensureLoaded();
    return s_.comboText.at(std::size_t(index));
}

int SelPrint::kind()
{
    ensureLoaded();
    return kindOf();
}

// --- Changes -----------------------------------------------------------------

void SelPrint::setTxtName(const QString& text)
{
    ensureLoaded();
    // The text setters do not notify, so typing causes no refresh.
    s_.txtName = text;
}

void SelPrint::setTxtaddress(const QString& text)
{
    ensureLoaded();
    s_.txtaddress = text;
}

void SelPrint::setTxtfax(const QString& text)
{
    ensureLoaded();
    s_.txtfax = text;
}

void SelPrint::setTelText(const QString& text)
{
    ensureLoaded();
    s_.TelText = text;
}

void SelPrint::setTxtInfo(int k, const QString& text)
{
    ensureLoaded();
    s_.txtInfo.at(std::size_t(k)) = text;
}

void SelPrint::setText(int number, const QString& text)
{
    ensureLoaded();
    s_.text.at(std::size_t(number - 60)) = text;
}

void SelPrint::setListItemChecked(int row, bool checked)
{
    ensureLoaded();
    s_.checked.at(std::size_t(row)) = checked;
    // The tick is only held here; it reaches the settings through cmdClose_Click.
    notify();
}

void SelPrint::setChkShow(int value)
{
    ensureLoaded();
    if (value < 0 || value > 2) {
        throw VbException(platform::vberr::InvalidPropertyValue);
    }
    // Only a real change writes prShow; notify runs either way.
    if (s_.chkShow != value) {
        s_.chkShow = value;
        chkShow_Click();
    }
    notify();
}

void SelPrint::setCheck1(int index, int value)
{
    ensureLoaded();
    putCheck1(index, value);
    notify();
}

void SelPrint::setCombo1Index(int index, int entry)
{
    ensureLoaded();
    putCombo(index, entry);
    notify();
}

void SelPrint::setCombo1Text(int index, const QString& text)
{
    ensureLoaded();
    // Typed text drops the list choice, so Command3 stores 0 for this column, which loads back as
    // no choice.
    s_.comboIndex.at(std::size_t(index)) = -1;
    s_.comboText.at(std::size_t(index)) = text;
    notify();
}

void SelPrint::setOption1(int index)
{
    ensureLoaded();
    // Choosing the option already set neither reapplies its preset nor notifies.
    if (s_.option.at(std::size_t(index))) {
        return;
    }
    s_.option.fill(false);
    s_.option[std::size_t(index)] = true;
    Option1_Click();
    notify();
}

// --- Buttons -----------------------------------------------------------------

void SelPrint::Command2_Click()
{
    ensureLoaded();
    ErrorScope err(b_.prompts, QStringLiteral("Command2_Click"));
    // Only the column choices change; ticks stay as they are, and nothing is stored until
    // Command3.
    for (int c = 0; c < Columns; ++c) {
        err.attempt([&] { putCombo(c, DefaultColumns[std::size_t(c)] - 1); });
    }
    notify();
}

void SelPrint::Command3_Click()
{
    ensureLoaded();
    ErrorScope err(b_.prompts, QStringLiteral("Command3_Click"));
    err.attempt([&] {
        for (int c = 0; c < Columns; ++c) {
            // Indexes are stored 1-based, so -1 becomes 0; only tick state 1 is stored as 1, and 2
            // is stored as 0.
            b_.sub.WriteloadParStr(QStringLiteral("Head"), QStringLiteral("Head%1").arg(100 + c),
                                   QString::number(s_.comboIndex[std::size_t(c)] + 1));
        }
        for (int c = 0; c < Columns; ++c) {
            b_.sub.WriteloadParStr(QStringLiteral("Head"), QStringLiteral("Head%1").arg(200 + c),
                                   s_.check[std::size_t(c)] == 1 ? QStringLiteral("1") : QStringLiteral("0"));
        }
    });
}

bool SelPrint::cmdClose_Click()
{
    ensureLoaded();
    ErrorScope err(b_.prompts, QStringLiteral("cmdClose_Click"));
    const auto ticked = std::count(s_.checked.begin(), s_.checked.end(), true);
    // The count is checked only when a result list exists; returning false keeps the window open.
    if (lstViewInput_ != nullptr && (ticked == 0 || ticked > MaxItems)) {
        b_.prompts.message(loadStr("SelPrint", QStringLiteral("Ctr24")), platform::MsgIcon::Information,
                           loadStr("system", QStringLiteral("Hintinfo")));
        return false;
    }
    QString selection;
    // One character per item, so ticks on rows 1 and 2 of four give 0110; Form_Load reads the
    // Body1 copy back.
    for (bool c : s_.checked) {
        selection += c ? QLatin1Char('1') : QLatin1Char('0');
    }
    err.attempt([&] {
        b_.settings.write(QStringLiteral("SysPrintf"), QStringLiteral("StrItem"), selection);
        b_.sub.WriteloadParStr(QStringLiteral("Body"), QStringLiteral("Body1"), selection);
    });
    return true;
}

void SelPrint::closeWindow()
{
    // A second call after closing does nothing.
    if (!loaded_) {
        return;
    }
    // State from a load without the language file is dropped unsaved.
    if (loadedFully_) {
        ErrorScope err(b_.prompts, UnloadName);
        err.attempt([&] {
            const platform::SettingsStore& st = b_.settings;
            const QString settings = QStringLiteral("Settings");
            const QString printf = QStringLiteral("SysPrintf");
            // The company name is saved as typed; address and fax are trimmed first.
            st.write(settings, QStringLiteral("CoName"), s_.txtName);
            st.write(settings, QStringLiteral("CoAddress"), s_.txtaddress.trimmed());
            st.write(settings, QStringLiteral("Cofas"), s_.txtfax.trimmed());
            static const char* const Letters[5] = {"A", "B", "C", "D", "E"};
            for (int i = 0; i < 5; ++i) {
                // SysPrintf A to E take boxes 2 to 6; ResultSheet prints E as labGuest.
                st.write(printf, QString::fromLatin1(Letters[i]), s_.txtInfo[std::size_t(2 + i)]);
            }
            st.write(printf, QStringLiteral("F"), s_.TelText);
            // StuffNote keeps the line breaks; only the Head6 copy below is flattened.
            st.write(printf, QStringLiteral("StuffNote"), s_.txtInfo[8]);
            // A profile value is one line: line breaks of the sample
            // description are kept as blanks.
            QString note = s_.txtInfo[8];
            // \r\n is replaced first so that it becomes one blank, not two: a\r\nb gives a b.
            note.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            note.replace(QLatin1Char('\n'), QLatin1Char(' '));
            note.replace(QLatin1Char('\r'), QLatin1Char(' '));
            // Head1 to Head4 and Head6 match what Form_Load reads into boxes 4, 6, 5, 2 and 8.
            // Head5 and Head7 get the test and print dates, which Form_Load takes from elsewhere.
            const std::array<QString, 7> heads = {s_.txtInfo[4], s_.txtInfo[6], s_.txtInfo[5], s_.txtInfo[2],
                                                  s_.txtInfo[3], note,          s_.txtInfo[7]};
            for (int i = 0; i < 7; ++i) {
                b_.sub.WriteloadParStr(QStringLiteral("Head"), QStringLiteral("Head%1").arg(i + 1), heads[std::size_t(i)]);
            }
            for (int i = 0; i < SpecialTexts; ++i) {
                b_.sub.WriteloadParStr(QStringLiteral("Head"), QStringLiteral("Head%1").arg(8 + i),
                                       s_.text[std::size_t(i)].trimmed());
            }
        });
    }
    loaded_ = false;
    loadedFully_ = false;
    // Emptied so the next access loads afresh.
    s_ = State{};
}

void SelPrint::QovFormulainWrite(const QString& formulaName, qint16 fieldIndex, const QString& value)
{
    ErrorScope err(b_.prompts, QStringLiteral("QovFormulainWrite"));
    // LangIndex 0 to 2 picks table FormulaInfo0 to FormulaInfo2.
    const qint16 lang = b_.language.LangIndex;
    if (lang < 0 || lang > 2) {
        b_.prompts.message(loadStr("system", QStringLiteral("DataErr ")), platform::MsgIcon::Critical,
                           loadStr("system", QStringLiteral("Errinfo")));
        err.clear();
        return;
    }
    const QString table = QStringLiteral("FormulaInfo%1").arg(lang);
    core::Recordset rs;
    try {
        rs = b_.db.execute(QStringLiteral("SELECT rowid FROM %1 WHERE formulaName = ?").arg(table), {formulaName});
    } catch (const VbException&) {
        b_.prompts.message(loadStr("system", QStringLiteral("DataErr ")), platform::MsgIcon::Critical,
                           loadStr("system", QStringLiteral("Errinfo")));
        return;
    }
    // With no catalogue row of this name, nothing is changed.
    if (rs.RecordCount() == 0) {
        return;
    }
    err.attempt([&] {
        // fieldIndex 0 to 5 picks the column from CatalogueColumns; any other value raises error
        // 3265 inside the attempt.
        if (fieldIndex < 0 || fieldIndex >= qint16(CatalogueColumns.size())) {
            throw VbException(3265, QStringLiteral("Item not found in this collection."));
        }
        // Only the first matching row is updated, by its rowid. The column name comes from the
        // fixed list and the value is bound as a parameter.
        b_.db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                          .arg(table, QString::fromLatin1(CatalogueColumns[std::size_t(fieldIndex)])),
                      {value, rs.value(0, 0)});
    });
}

} // namespace strevant::reports
