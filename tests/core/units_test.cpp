/*
 * Tests Units, which handles the force, length and decimal-place menus and derives unit texts from
 * the choices. Each menu handler sets a factor or format in UnitState, stores the menu index in
 * the SysConfig section, and moves the check mark on the window object; the two unit handlers also
 * set a frame caption from the language text plus the menu caption and ask for one redraw.
 * ChangeUnit builds chart axis titles from the stored indexes, whereas the Qov texts follow the
 * factors held in UnitState. Out-of-range indexes and unreadable stored values appear as message
 * boxes recorded by ScriptedPrompts.
 */
#include "core/units.h"

#include "core/appstate.h"
#include "core/language.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "support/testenv.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using namespace strevant::core;
using strevant::platform::ProgramFolder;
using strevant::platform::ScriptedPrompts;
using strevant::platform::SettingsStore;
using strevant::test::TempFolder;
namespace vb = strevant::platform::vb;

using Menu = MainWindowPort::Menu;
using Frame = MainWindowPort::Frame;
using Readout = MainWindowPort::Readout;

namespace {

class UnitsTest : public ::testing::Test {
protected:
    // Points LangFilePath at a Chinese file holding both frame texts, so most captions below start
    // with those texts.
    UnitsTest()
    {
        language.LangFilePath = folder.write(QStringLiteral("lngCH.ini"),
                                             QStringLiteral(u"[Main]\r\nCtr7=位移\r\nCtr15=负荷\r\n").toUtf8());
    }

    // Reads from SysConfig, the section where the menu handlers store their indexes.
    QString stored(const QString& key) const { return settings.read(QStringLiteral("SysConfig"), key); }
    void store(const QString& key, const QString& value) const
    {
        ASSERT_TRUE(settings.write(QStringLiteral("SysConfig"), key, value));
    }
    // Texts of every message box shown so far, in order.
    QStringList boxes() const { return prompts.messageTexts(); }

    TempFolder folder;
    ProgramFolder program{folder.root()};
    LanguageState language;
    ScriptedPrompts prompts;
    ModuleSub sub{program, language, prompts};
    SettingsStore settings{folder.file(QStringLiteral("Strevant.ini"))};
    UnitState state;
    MainWindowStandIn window;
    // Declared last because it holds references to every member above.
    Units units{state, settings, sub, window, prompts};
};

struct FactorRow {
    qint16 index;
    float factor;
    const char* caption;
};

} // namespace

TEST_F(UnitsTest, ForceUnitSetsFactorCheckSettingCaptionAndRedraws)
{
    // Each row gives a menu index, the factor expected in ForceUnitFactor and the expected frame
    // caption; index 2 has factor 1.0, so factors convert from newtons.
    const FactorRow rows[] = {{0, 0.0098065f, "负荷(Gf)"},
                              {1, 9.8065f, "负荷(KGf)"},
                              {2, 1.0f, "负荷(N)"},
                              {3, 1000.0f, "负荷(KN)"},
                              {4, 4.44f, "负荷(Lbf)"}};
    // previous starts equal to the first row's index, so the uncheck test is skipped on the first
    // pass.
    qint16 previous = 0;
    int redraws = 0;
    for (const FactorRow& row : rows) {
        SCOPED_TRACE(row.index);
        units.menuToolW_Click(row.index);
        EXPECT_EQ(state.ForceUnitFactor, row.factor);
        EXPECT_EQ(stored(QStringLiteral("UnitWeight")), QString::number(row.index));
        EXPECT_EQ(window.frameCaptions[Frame::Force], QString::fromUtf8(row.caption));
        EXPECT_TRUE(window.isChecked(Menu::ForceUnit, row.index));
        if (previous != row.index) {
            EXPECT_FALSE(window.isChecked(Menu::ForceUnit, previous));
        }
        // Each click adds exactly one redraw.
        EXPECT_EQ(window.redrawCount, ++redraws);
        previous = row.index;
    }
    // Force clicks leave the displacement caption unset and LengthUnitFactor at its initial 0.
    EXPECT_TRUE(window.frameCaptions.count(Frame::Displacement) == 0);
    EXPECT_EQ(state.LengthUnitFactor, 0.0f);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(UnitsTest, LengthUnitSetsFactorCheckSettingCaptionAndRedraws)
{
    // Walking the rows from index 3 down means each step must uncheck a different earlier item.
    const FactorRow rows[] = {
        {3, 25.4f, "位移(inch)"}, {2, 1000.0f, "位移(m)"}, {1, 10.0f, "位移(cm)"}, {0, 1.0f, "位移(mm)"}};
    qint16 previous = 3;
    int redraws = 0;
    for (const FactorRow& row : rows) {
        SCOPED_TRACE(row.index);
        units.menuToolL_Click(row.index);
        EXPECT_EQ(state.LengthUnitFactor, row.factor);
        EXPECT_EQ(stored(QStringLiteral("UnitLen")), QString::number(row.index));
        EXPECT_EQ(window.frameCaptions[Frame::Displacement], QString::fromUtf8(row.caption));
        EXPECT_TRUE(window.isChecked(Menu::LengthUnit, row.index));
        if (previous != row.index) {
            EXPECT_FALSE(window.isChecked(Menu::LengthUnit, previous));
        }
        EXPECT_EQ(window.redrawCount, ++redraws);
        previous = row.index;
    }
    EXPECT_TRUE(window.frameCaptions.count(Frame::Force) == 0);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(UnitsTest, DecimalPlacesSetFormatWithoutCaptionRedrawOrReadoutChange)
{
    window.setReadout(Readout::Data, 0, QStringLiteral("0"));
    const char* formats[] = {"0", "0.0", "0.00", "0.000"};
    // Walking down from 3 means item i + 1 was checked on the previous pass and must now be
    // cleared.
    for (qint16 i = 3; i >= 0; --i) {
        SCOPED_TRACE(i);
        units.menuToolNUM_Click(i);
        EXPECT_EQ(state.ValueFormat, QString::fromLatin1(formats[i]));
        EXPECT_EQ(stored(QStringLiteral("DotNum")), QString::number(i));
        EXPECT_TRUE(window.isChecked(Menu::DecimalPlaces, i));
        EXPECT_FALSE(window.isChecked(Menu::DecimalPlaces, i + 1));
    }
    // Decimal-place clicks set no caption and ask for no redraw.
    EXPECT_EQ(window.redrawCount, 0);
    EXPECT_TRUE(window.frameCaptions.empty());
    EXPECT_EQ(window.readout(Readout::Data, 0), QStringLiteral("0")); // until ShowDot or the next frame
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(UnitsTest, FrameCaptionUsesTheLanguageTextAndTheMenuCaptionAsItStands)
{
    language.LangFilePath = folder.write(QStringLiteral("lngEN.ini"),
                                         QByteArray("[Main]\r\nCtr7=Displacement\r\nCtr15=Force\r\n"));
    // The menu caption is changed, and the frame caption must use it exactly as it stands.
    window.captions[Menu::ForceUnit][3] = QStringLiteral("kN*");
    units.menuToolW_Click(3);
    units.menuToolL_Click(1);
    EXPECT_EQ(window.frameCaptions[Frame::Force], QStringLiteral("Force(kN*)"));
    EXPECT_EQ(window.frameCaptions[Frame::Displacement], QStringLiteral("Displacement(cm)"));

    language.LangFilePath.clear(); // no language file: the key gives ""
    units.menuToolW_Click(2);
    // With no language file the caption is only the unit in brackets.
    EXPECT_EQ(window.frameCaptions[Frame::Force], QStringLiteral("(N)"));
}

TEST_F(UnitsTest, IndexOutsideTheTableLeavesTheValueAndReportsTheMissingItem)
{
    units.menuToolW_Click(1);
    units.menuToolL_Click(3);
    units.menuToolNUM_Click(2);
    const int redraws = window.redrawCount;

    // All three indexes fall outside their tables, so the factors and format keep their previous
    // values and each handler reports the missing item.
    units.menuToolW_Click(5);
    units.menuToolL_Click(-1);
    units.menuToolNUM_Click(4);
    EXPECT_EQ(state.ForceUnitFactor, 9.8065f);
    EXPECT_EQ(state.LengthUnitFactor, 25.4f);
    EXPECT_EQ(state.ValueFormat, QStringLiteral("0.00"));
    EXPECT_EQ(window.redrawCount, redraws + 2); // the unit handlers still redraw
    EXPECT_EQ(boxes(), (QStringList{QStringLiteral("menuToolW_Click(340) Control array element '5' doesn't exist"),
                                    QStringLiteral("menuToolL_Click(340) Control array element '-1' doesn't exist"),
                                    QStringLiteral("menuToolNUM_Click(340) Control array element '4' doesn't exist")}));
}

TEST_F(UnitsTest, StoredIndexThatIsNoNumberFailsOnlyTheUnchecking)
{
    // Stored values that are not numbers, an empty one included, break only the unchecking of the
    // previous item.
    store(QStringLiteral("UnitWeight"), QStringLiteral("KGf"));
    store(QStringLiteral("UnitLen"), QString());
    store(QStringLiteral("DotNum"), QStringLiteral("two"));

    units.menuToolW_Click(2);
    units.menuToolL_Click(1);
    units.menuToolNUM_Click(3);

    EXPECT_EQ(boxes(), (QStringList{QStringLiteral("menuToolW_Click(13) Type mismatch"),
                                    QStringLiteral("menuToolL_Click(13) Type mismatch"),
                                    QStringLiteral("menuToolNUM_Click(13) Type mismatch")}));
    for (const auto& request : prompts.messages()) {
        EXPECT_EQ(request.title, QStringLiteral("System Error Info"));
    }
    // Despite the errors each handler still sets the new factor, check mark, setting, caption and
    // redraw.
    EXPECT_EQ(state.ForceUnitFactor, 1.0f);
    EXPECT_EQ(state.LengthUnitFactor, 10.0f);
    EXPECT_EQ(state.ValueFormat, QStringLiteral("0.000"));
    EXPECT_TRUE(window.isChecked(Menu::ForceUnit, 2));
    EXPECT_TRUE(window.isChecked(Menu::LengthUnit, 1));
    EXPECT_TRUE(window.isChecked(Menu::DecimalPlaces, 3));
    EXPECT_EQ(stored(QStringLiteral("UnitWeight")), QStringLiteral("2"));
    EXPECT_EQ(stored(QStringLiteral("UnitLen")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("DotNum")), QStringLiteral("3"));
    EXPECT_EQ(window.frameCaptions[Frame::Force], QStringLiteral(u"负荷(N)"));
    EXPECT_EQ(window.frameCaptions[Frame::Displacement], QStringLiteral(u"位移(cm)"));
    EXPECT_EQ(window.redrawCount, 2);
}

TEST_F(UnitsTest, ShownValuesFollowTheChosenFactors)
{
    // 98.065 N over 9.8065 gives 10.0000; over 4.44 it is about 22.087, shown as 22.09; over
    // 0.0098065 it gives 10000; and 50.8 over 25.4 gives 2.00.
    const double force = 98.065; // N
    units.menuToolW_Click(1);
    EXPECT_EQ(vb::Format(force / state.ForceUnitFactor, QStringLiteral("0.0000")), QStringLiteral("10.0000"));
    units.menuToolW_Click(4);
    EXPECT_EQ(vb::Format(force / state.ForceUnitFactor, QStringLiteral("0.00")), QStringLiteral("22.09"));
    units.menuToolW_Click(0);
    EXPECT_EQ(vb::Format(force / state.ForceUnitFactor, QStringLiteral("0")), QStringLiteral("10000"));

    units.menuToolL_Click(3);
    EXPECT_EQ(vb::Format(50.8 / state.LengthUnitFactor, QStringLiteral("0.00")), QStringLiteral("2.00"));
}

TEST_F(UnitsTest, AxisTitlesOfEveryViewFollowTheStoredUnits)
{
    struct Row {
        qint16 view;
        const char* y;
        const char* x;
    };
    units.menuToolW_Click(1); // KGf
    units.menuToolL_Click(1); // cm
    // With KGf and cm chosen, view 3's Y title joins the force title to "/mm2" whatever the
    // length, and views 5, 6 and -1 give empty titles.
    const Row rows[] = {{0, "KGf", "S"}, {1, "KGf", "cm"}, {2, "cm", "S"}, {3, "KGf/mm2", "%"},
                        {4, "KGf", "cm"}, {5, "", ""},     {6, "", ""},   {-1, "", ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.view);
        EXPECT_EQ(units.ChangeUnit(row.view, 1), QString::fromLatin1(row.y));
        EXPECT_EQ(units.ChangeUnit(row.view, 0), QString::fromLatin1(row.x));
        EXPECT_EQ(units.ChangeUnit(row.view, 2), QString::fromLatin1(row.x)); // any value but 1 is X
        EXPECT_EQ(units.ChangeUnit(row.view, 255), QString::fromLatin1(row.x));
    }
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(UnitsTest, StressTitleOfNewtonsIsMPaWhateverTheLength)
{
    units.menuToolW_Click(2);
    for (qint16 length = 0; length < 4; ++length) {
        units.menuToolL_Click(length);
        // With newtons chosen, the stress title is "MPa" for every length unit.
        EXPECT_EQ(units.ChangeUnit(3, 1), QStringLiteral("MPa"));
    }
    units.menuToolW_Click(3);
    // For other force units the stress title is the force title followed by "/mm2".
    EXPECT_EQ(units.ChangeUnit(3, 1), QStringLiteral("KN/mm2"));
}

TEST_F(UnitsTest, ChangeUnitReadsTheSettingsNotTheFactors)
{
    // Before any choice: index 0 of each menu.
    EXPECT_EQ(units.ChangeUnit(1, 1), QStringLiteral("Gf"));
    EXPECT_EQ(units.ChangeUnit(1, 0), QStringLiteral("mm"));

    store(QStringLiteral("UnitWeight"), QStringLiteral("4"));
    store(QStringLiteral("UnitLen"), QStringLiteral("2"));
    EXPECT_EQ(units.ChangeUnit(4, 1), QStringLiteral("Lbf"));
    EXPECT_EQ(units.ChangeUnit(4, 0), QStringLiteral("m"));
    // ChangeUnit read the stored indexes while ForceUnitFactor stays at 0, untouched.
    EXPECT_EQ(state.ForceUnitFactor, 0.0f);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(UnitsTest, ChangeUnitWithAnUnreadableForceIndexStillGivesTheOtherTitles)
{
    store(QStringLiteral("UnitWeight"), QStringLiteral("x"));
    store(QStringLiteral("UnitLen"), QStringLiteral("1"));
    // An unreadable force index gives an empty force title, while the X title and the stress
    // suffix still come back.
    EXPECT_EQ(units.ChangeUnit(1, 1), QString());
    EXPECT_EQ(units.ChangeUnit(1, 0), QStringLiteral("cm"));
    EXPECT_EQ(units.ChangeUnit(3, 1), QStringLiteral("/mm2"));
    // One box per call, including the X-title call, so every ChangeUnit call reads the force
    // index.
    EXPECT_EQ(boxes(), QStringList(3, QStringLiteral("ChangeUnit(13) Type mismatch")));

    prompts.clear();
    store(QStringLiteral("UnitWeight"), QStringLiteral("9"));
    // View 2's Y title is the length unit, so it still comes back while index 9 is reported as a
    // missing item.
    EXPECT_EQ(units.ChangeUnit(2, 1), QStringLiteral("cm"));
    EXPECT_EQ(boxes(), QStringList(QStringLiteral("ChangeUnit(340) Control array element '9' doesn't exist")));
}

TEST_F(UnitsTest, UnitTextsMatchTheCurrentFactors)
{
    // The Qov texts are their own lower-case set, not the menu captions.
    const char* force[] = {"g", "kg", "N", "kN", "lb"};
    const char* length[] = {"mm", "cm", "m", "in"};
    const char* area[] = {"mm2", "cm2", "m2", "in2"};
    for (qint16 i = 0; i < 5; ++i) {
        units.menuToolW_Click(i);
        EXPECT_EQ(units.QovWeightUnit(), QString::fromLatin1(force[i]));
    }
    for (qint16 i = 0; i < 4; ++i) {
        units.menuToolL_Click(i);
        EXPECT_EQ(units.QovLenUnit01(), QString::fromLatin1(length[i]));
        EXPECT_EQ(units.QovLenUnit(), QString::fromLatin1(area[i]));
    }

    // Factors are matched exactly, so a value that is no menu factor, or zero, yields empty texts
    // and the stress text keeps only "/".
    state.ForceUnitFactor = 9.80665f; // not a menu factor
    state.LengthUnitFactor = 0;
    EXPECT_EQ(units.QovWeightUnit(), QString());
    EXPECT_EQ(units.QovLenUnit01(), QString());
    EXPECT_EQ(units.QovLenUnit(), QString());
    EXPECT_EQ(units.QovStressUnit(), QStringLiteral("/"));
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(UnitsTest, StressUnitTextIsMpaOnlyForNewtonsAndMillimetres)
{
    struct Row {
        qint16 force;
        qint16 length;
        const char* text;
    };
    // "Mpa" only for newtons with millimetres; newtons with centimetres give "N/cm2".
    const Row rows[] = {{2, 0, "Mpa"}, {1, 1, "kg/cm2"}, {2, 1, "N/cm2"}, {1, 0, "kg/mm2"}, {4, 3, "lb/in2"}};
    for (const Row& row : rows) {
        units.menuToolW_Click(row.force);
        units.menuToolL_Click(row.length);
        EXPECT_EQ(units.QovStressUnit(), QString::fromLatin1(row.text));
    }
    // The chart's title of the same choice differs in case.
    units.menuToolW_Click(2);
    units.menuToolL_Click(0);
    EXPECT_EQ(units.ChangeUnit(3, 1), QStringLiteral("MPa"));
}

TEST_F(UnitsTest, ShowDotZeroesFiveReadoutsInTheCurrentFormat)
{
    // A readout that ShowDot does not write keeps its value through every pass.
    window.setReadout(Readout::Len, 1, QStringLiteral("12.5"));
    const char* zeros[] = {"0", "0.0", "0.00", "0.000"};
    for (qint16 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        units.menuToolNUM_Click(i);
        window.setReadout(Readout::Data, 0, QStringLiteral("7"));
        units.ShowDot();
        const QString zero = QString::fromLatin1(zeros[i]);
        EXPECT_EQ(window.readout(Readout::Data, 0), zero);
        EXPECT_EQ(window.readout(Readout::Data, 1), zero);
        EXPECT_EQ(window.readout(Readout::Len, 0), zero);
        EXPECT_EQ(window.readout(Readout::Time, 0), zero);
        EXPECT_EQ(window.readout(Readout::Time, 1), zero);
        EXPECT_EQ(window.readout(Readout::Len, 1), QStringLiteral("12.5"));
    }
    // The five readouts ShowDot writes plus the one set before the loop.
    EXPECT_EQ(window.readouts.size(), 5u + 1u);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(UnitsTest, ShowDotBeforeAnyChoiceShowsAPlainZero)
{
    // No decimal-place choice has been made yet, and the readouts still show a plain "0".
    units.ShowDot();
    EXPECT_EQ(window.readout(Readout::Data, 0), QStringLiteral("0"));
    EXPECT_EQ(window.readout(Readout::Time, 1), QStringLiteral("0"));
    EXPECT_TRUE(boxes().isEmpty());
}
