/*
 * Applies the Tools menu's unit and decimal-place choices, and turns the current factors back into
 * unit texts. Each click handler fills in a Choice and passes it to choose. choose runs its steps
 * in a fixed order: uncheck the stored index, check the new one, store it under SysConfig, caption
 * the frame, copy the table row into UnitState, and redraw. Each step runs under Statements, so a
 * failing step is remembered and the later steps still run. The Qov readers find a factor's text
 * by exact comparison with the same tables the handlers copy from. ChangeUnit instead reads the
 * stored menu indices and their captions.
 */
#include "core/units.h"

#include "core/modulesub.h"
#include "platform/deferrederror.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <array>
#include <optional>
#include <utility>

namespace strevant::core {

namespace vb = platform::vb;
using Menu = MainWindowPort::Menu;
using Frame = MainWindowPort::Frame;
using Readout = MainWindowPort::Readout;

namespace {

const QString SysConfig = QStringLiteral("SysConfig");
const QString UnitWeightKey = QStringLiteral("UnitWeight");
const QString UnitLenKey = QStringLiteral("UnitLen");
const QString DotNumKey = QStringLiteral("DotNum");

// Newtons per force unit: Gf, KGf, N, KN, Lbf.
constexpr std::array<float, 5> ForceFactors{0.0098065f, 9.8065f, 1.0f, 1000.0f, 4.44f};
// These texts match ForceFactors row by row; textOfFactor depends on both tables keeping the same
// order.
constexpr std::array<const char*, 5> ForceTexts{"g", "kg", "N", "kN", "lb"};

// Millimetres per length unit: mm, cm, m, inch.
constexpr std::array<float, 4> LengthFactors{1.0f, 10.0f, 1000.0f, 25.4f};
// These texts match LengthFactors row by row, in the same way.
constexpr std::array<const char*, 4> LengthTexts{"mm", "cm", "m", "in"};
// There is no separate area factor table: the area text is chosen by the length factor's row.
constexpr std::array<const char*, 4> AreaTexts{"mm2", "cm2", "m2", "in2"};

// Indexed by the decimal-places choice; for example, index 2 gives "0.00", which vb::Format
// renders with two places.
constexpr std::array<const char*, 4> ValueFormats{"0", "0.0", "0.00", "0.000"};

template <class T, std::size_t N>
std::optional<T> rowOf(const std::array<T, N>& table, qint16 index)
{
    // A negative or too large index gives nothing, so the apply functions leave the factor or
    // format unchanged.
    if (index < 0 || static_cast<std::size_t>(index) >= N) {
        return std::nullopt;
    }
    return table[static_cast<std::size_t>(index)];
}

// The text of the row whose factor equals the current one, "" when none does.
template <std::size_t N>
QString textOfFactor(float factor, const std::array<float, N>& factors, const std::array<const char*, N>& texts)
{
    for (std::size_t i = 0; i < N; ++i) {
        // Exact float equality finds the row when the factor was copied from this same table, as
        // the click handlers do. Any other value gives "".
        if (factor == factors[i]) {
            return QString::fromLatin1(texts[i]);
        }
    }
    return {};
}

// Runs a procedure's own statements under its scope. The scope of a called
// procedure (loadStr, ReDraw) clears the caller's pending error when it ends;
// the last failure of the own statements is shown all the same.
class Statements {
public:
    explicit Statements(platform::ErrorScope& err) : err_(err) {}
    ~Statements()
    {
        // The own failure is raised again only when nothing is pending. A pending error is
        // therefore kept, and an own failure that a called procedure's scope cleared is still
        // shown.
        if (last_.isSet() && !err_.pending()) {
            err_.raise(last_);
        }
    }
    Statements(const Statements&) = delete;
    Statements& operator=(const Statements&) = delete;

    template <class F>
    void operator()(F&& statement)
    {
        // attempt reports false when the statement threw; the error is kept so the destructor can
        // raise it again.
        if (!err_.attempt(std::forward<F>(statement))) {
            last_ = err_.error();
        }
    }

private:
    platform::ErrorScope& err_;
    platform::VbError last_;
};

} // namespace

// Holds everything that differs between the three menu handlers. apply copies the table row for
// the index into UnitState.
struct Units::Choice {
    QString procedure;
    Menu menu;
    QString key;
    std::optional<Frame> frame; // captioned and followed by a redraw
    QString captionKey;         // of the frame, in section "Main"
    void (*apply)(UnitState&, qint16 Index);
};

Units::Units(UnitState& units, const platform::SettingsStore& settings, const ModuleSub& sub,
             MainWindowPort& mainWindow, platform::Prompts& prompts)
    : units_(units), settings_(settings), sub_(sub), mainWindow_(mainWindow), prompts_(prompts)
{
}

void Units::choose(const Choice& choice, qint16 Index)
{
    platform::ErrorScope err(prompts_, choice.procedure);
    // run is declared after err, so its destructor re-raises into err before err itself ends.
    Statements run(err);

    run([&] {
        // The check to remove is taken from the stored index, 0 when nothing is stored, not from
        // the menu's current state.
        const qint16 previous = vb::CInt(settings_.read(SysConfig, choice.key, QStringLiteral("0")));
        mainWindow_.setMenuChecked(choice.menu, previous, false);
    });
    run([&] { mainWindow_.setMenuChecked(choice.menu, Index, true); });
    run([&] {
        // A failed write becomes a path/file access error, so Statements records it and the later
        // steps still run.
        if (!settings_.write(SysConfig, choice.key, vb::CStr(Index))) {
            throw platform::VbException(platform::vberr::PathFileAccessError);
        }
    });
    if (choice.frame) {
        run([&] {
            // The caption is the language text followed by the chosen item's caption in
            // parentheses; for example, "Load" and "kN" give "Load(kN)".
            const QString title = sub_.loadStr(QStringLiteral("Main"), choice.captionKey);
            mainWindow_.setFrameCaption(*choice.frame,
                                        title + u'(' + mainWindow_.menuCaption(choice.menu, Index) + u')');
        });
    }
    // The factor is set after the caption and before the redraw, so ReDraw already draws in the
    // new unit.
    run([&] { choice.apply(units_, Index); });
    if (choice.frame) {
        run([&] { mainWindow_.ReDraw(); });
    }
}

// Example: index 3 stores "3" under UnitWeight and sets ForceUnitFactor to 1000, so a kept 2500 N
// shows as 2.5.
void Units::menuToolW_Click(qint16 Index)
{
    choose({QStringLiteral("menuToolW_Click"), Menu::ForceUnit, UnitWeightKey, Frame::Force,
            QStringLiteral("Ctr15"),
            [](UnitState& units, qint16 i) {
                if (const auto factor = rowOf(ForceFactors, i)) {
                    units.ForceUnitFactor = *factor;
                }
            }},
           Index);
}

// Example: index 3 sets LengthUnitFactor to 25.4, so a kept 50.8 mm shows as 2.
void Units::menuToolL_Click(qint16 Index)
{
    choose({QStringLiteral("menuToolL_Click"), Menu::LengthUnit, UnitLenKey, Frame::Displacement,
            QStringLiteral("Ctr7"),
            [](UnitState& units, qint16 i) {
                if (const auto factor = rowOf(LengthFactors, i)) {
                    units.LengthUnitFactor = *factor;
                }
            }},
           Index);
}

// Without a frame, choose skips both the caption and the redraw.
void Units::menuToolNUM_Click(qint16 Index)
{
    choose({QStringLiteral("menuToolNUM_Click"), Menu::DecimalPlaces, DotNumKey, std::nullopt, QString(),
            [](UnitState& units, qint16 i) {
                if (const auto format = rowOf(ValueFormats, i)) {
                    units.ValueFormat = QString::fromLatin1(*format);
                }
            }},
           Index);
}

QString Units::ChangeUnit(qint16 IndexTab, quint8 XYSign) const
{
    platform::ErrorScope err(prompts_, QStringLiteral("ChangeUnit"));
    QString force;
    QString length;
    // Each caption is read in its own attempt, so a failure leaves only that text "" and the other
    // is still read.
    err.attempt([&] {
        force = mainWindow_.menuCaption(Menu::ForceUnit,
                                        vb::CInt(settings_.read(SysConfig, UnitWeightKey, QStringLiteral("0"))));
    });
    err.attempt([&] {
        length = mainWindow_.menuCaption(Menu::LengthUnit,
                                         vb::CInt(settings_.read(SysConfig, UnitLenKey, QStringLiteral("0"))));
    });

    const bool yAxis = XYSign == 1;
    const QString seconds = QStringLiteral("S");
    switch (IndexTab) {
    case 0: // load-time
        return yAxis ? force : seconds;
    case 1: // load-displacement
        return yAxis ? force : length;
    case 2: // displacement-time
        return yAxis ? length : seconds;
    case 3: { // stress-strain; stress is always per mm2 of section
        if (!yAxis) {
            return QStringLiteral("%");
        }
        const QString stress = force + QStringLiteral("/mm2");
        // A force caption "N" gives "N/mm2", which is shown as "MPa"; "kN" gives "kN/mm2"
        // unchanged.
        return stress == QStringLiteral("N/mm2") ? QStringLiteral("MPa") : stress;
    }
    case 4: // load-extension
        return yAxis ? force : length;
    default:
        return {};
    }
}

QString Units::QovLenUnit() const
{
    platform::ErrorScope err(prompts_, QStringLiteral("QovLenUnit"));
    // Example: LengthUnitFactor 10 matches the "cm" row and gives "cm2".
    return textOfFactor(units_.LengthUnitFactor, LengthFactors, AreaTexts);
}

QString Units::QovLenUnit01() const
{
    platform::ErrorScope err(prompts_, QStringLiteral("QovLenUnit01"));
    return textOfFactor(units_.LengthUnitFactor, LengthFactors, LengthTexts);
}

QString Units::QovWeightUnit() const
{
    platform::ErrorScope err(prompts_, QStringLiteral("QovWeightUnit"));
    return textOfFactor(units_.ForceUnitFactor, ForceFactors, ForceTexts);
}

QString Units::QovStressUnit() const
{
    platform::ErrorScope err(prompts_, QStringLiteral("QovStressUnit"));
    // Newtons with millimetres gives "Mpa". Otherwise the force and area texts are joined; for
    // example, factors 1000 and 10 give "kN/cm2".
    if (units_.ForceUnitFactor == 1.0f && units_.LengthUnitFactor == 1.0f) {
        return QStringLiteral("Mpa");
    }
    const QString force = QovWeightUnit();
    return force + u'/' + QovLenUnit();
}

void Units::ShowDot()
{
    platform::ErrorScope err(prompts_, QStringLiteral("ShowDot"));
    // Each readout is set in its own attempt, so one failing label does not stop the rest; with
    // ValueFormat "0.00" each label shows "0.00".
    const auto zero = [&] { return vb::Format(0, units_.ValueFormat); };
    err.attempt([&] { mainWindow_.setReadout(Readout::Data, 0, zero()); });
    err.attempt([&] { mainWindow_.setReadout(Readout::Data, 1, zero()); });
    err.attempt([&] { mainWindow_.setReadout(Readout::Len, 0, zero()); });
    err.attempt([&] { mainWindow_.setReadout(Readout::Time, 0, zero()); });
    err.attempt([&] { mainWindow_.setReadout(Readout::Time, 1, zero()); });
}

} // namespace strevant::core
