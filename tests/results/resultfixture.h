/*
 * Gives each result test a temporary folder with a database created from the schema, the language
 * file of index 2, a settings file and scripted prompts that record every box and return queued
 * answers. The members are declared so that each is built after the members it takes by reference,
 * ending with the ResultContext the forms under test receive. SetUp then creates and opens the
 * database and sets the language, alarm flags and force unit. Helpers add catalogue rows, look up
 * texts and read tables and the alarm log as strings.
 */
#pragma once

#include "core/alarm.h"
#include "core/appstate.h"
#include "core/dbconnection.h"
#include "core/language.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "core/units.h"
#include "mkdb/dbbuilder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/vb.h"
#include "results/catalogue.h"
#include "results/resultlist.h"
#include "support/testenv.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <vector>

namespace strevant::test {

// One catalogue row to put into a FormulaInfo table.
struct Entry {
    QVariant formulaNo;
    QString formulaName;
    // addEntries writes check as 1 or 0.
    bool check = true;
    QString formStr = QStringLiteral("name");
    QString formula = QStringLiteral("formula");
    QString formNote = QStringLiteral("note");
};

// A fresh database built from the shipped schema (empty catalogues), the
// English language file, scripted prompts, an alarm centre without a window
// that records every alarm in its log, and the force unit N.
class ResultDbFixture : public ::testing::Test {
protected:
    // The same key is passed both when creating and when opening the database file.
    static inline const QString Key = QStringLiteral("marblepan:zut");

    void SetUp() override
    {
        // Every test starts from a new file built from schema.sql, so the catalogue tables exist
        // but hold no rows.
        tools::createDatabase(folder.file(QStringLiteral("DataBase.dat")), Key,
                              {resourcesDir() + QStringLiteral("/schema.sql")});
        db.open(folder.file(QStringLiteral("DataBase.dat")), Key);
        useLanguage(2);
        alarmState.AlarmAutoSave = true;
        alarmState.AlarmAutoShow = false;
        useForceUnit(2);
    }

    void useLanguage(int index)
    {
        language.LangIndex = qint16(index);
        // The file name comes from core::languageFileName, so index and file change together;
        // texts are then read through this state.
        language.LangFilePath = resourcesDir() + QLatin1Char('/') + core::languageFileName(index);
    }

    // Menu index of the force unit: 2 N, 3 KN.
    void useForceUnit(int index)
    {
        // Sets both the stored setting and the factor: index 3 gives 1000, any other index 1.
        settings.write(QStringLiteral("SysConfig"), QStringLiteral("UnitWeight"), QString::number(index));
        units.ForceUnitFactor = index == 3 ? 1000.0f : 1.0f;
    }

    void addEntries(int langIndex, const std::vector<Entry>& entries)
    {
        for (const Entry& e : entries) {
            // Values are bound through placeholders; only the table number, from langIndex, goes
            // into the SQL text.
            db.execute(QStringLiteral("insert into FormulaInfo%1 (formulaNo, formulaName, formula, [check], formStr, "
                                      "formNote) values (?,?,?,?,?,?)")
                           .arg(langIndex),
                       {e.formulaNo, e.formulaName, e.formula, e.check ? 1 : 0, e.formStr, e.formNote});
        }
    }
    // Uses the language in force at call time, so useLanguage must come first when changing it.
    void addEntries(const std::vector<Entry>& entries) { addEntries(language.LangIndex, entries); }

    QString text(const char* section, const char* key) const
    {
        // Texts come through ModuleSub from the current language file.
        return sub.loadStr(QString::fromLatin1(section), QString::fromLatin1(key));
    }

    // The lines of the alarm log: "kind;kind text;message".
    QStringList alarmLines() const
    {
        QStringList lines;
        for (const core::AlarmLogLine& line : core::AlarmLog::inFolder(program).read()) {
            lines << line.kindField + QLatin1Char(';') + line.message;
        }
        return lines;
    }

    // The rows of a query, each as its columns joined by "|"; real numbers
    // with 15 significant digits.
    QStringList tableRows(const QString& sql)
    {
        const core::Recordset rs = db.execute(sql);
        QStringList rows;
        for (int r = 0; r < rs.RecordCount(); ++r) {
            QStringList fields;
            for (int c = 0; c < rs.fieldCount(); ++c) {
                const QVariant v = rs.value(r, c);
                // Doubles go through CStr with a point as decimal sign, so the text does not
                // depend on the system locale; other values use toString.
                fields << (v.typeId() == QMetaType::Double
                               ? platform::vb::CStr(v.toDouble(), platform::vb::DecimalSign::Point)
                               : v.toString());
            }
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Members are built in this order and later ones keep references to earlier ones, so folder
    // must stay first and ctx last.
    TempFolder folder;
    platform::ProgramFolder program{folder.root()};
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub sub{program, language, prompts};
    core::DbConnection db;
    platform::SettingsStore settings{folder.file(QStringLiteral("Strevant.ini"))};
    core::AlarmState alarmState;
    core::MainWindowStandIn window;
    core::AlarmCentre alarms{alarmState, sub, settings, program, window, prompts};
    core::UnitState units;
    core::Units unitMenus{units, settings, sub, window, prompts};
    results::ResultContext ctx{db, sub, prompts, language, alarms};
};

} // namespace strevant::test
