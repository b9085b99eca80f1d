/*
 * Builds each test's world: a temporary program folder, a new database created from the schema and
 * seed scripts, the English language file, a Data folder and a GB228 standard row. Members are
 * constructed in declaration order, so each binds to those declared before it, and the constructor
 * body creates and opens the database only after the deletion object exists. Helpers add batches
 * and tests with their report row and curve file, count rows, read the journal in order, and
 * install triggers that make particular deletions fail.
 */
#pragma once

// A program folder with a fresh database, the journal and the deletions, for
// the history window's tests.

#include "core/appstate.h"
#include "core/dbconnection.h"
#include "core/language.h"
#include "core/modudata.h"
#include "core/modulesub.h"
#include "mkdb/dbbuilder.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "records/curvefile.h"
#include "records/deletion.h"
#include "support/testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

namespace strevant::test {

class HistoryFixture : public ::testing::Test {
protected:
    HistoryFixture()
    {
        const QString dir = resourcesDir();
        // The same key string is passed to create and then to open, so the two must match.
        tools::createDatabase(folder.file(QStringLiteral("DataBase.dat")), QStringLiteral("marblepan:zut"),
                              {dir + QStringLiteral("/schema.sql"), dir + QStringLiteral("/seed.sql")});
        db.open(folder.file(QStringLiteral("DataBase.dat")), QStringLiteral("marblepan:zut"));
        // Language index 2 is set alongside the English file so that captions load from it.
        language.LangIndex = 2;
        language.LangFilePath = dir + QStringLiteral("/lngEN.ini");
        // Curve files go here; addTest and curveExists both build paths under Data.
        QDir(folder.root()).mkpath(QStringLiteral("Data"));
        // Gives GB228 the type and run speed shown in the last two columns of the test list.
        db.execute(QStringLiteral("insert into Stabdard (stName, stType, stRunsp) values (?, ?, ?)"),
                   {QStringLiteral("GB228"), QStringLiteral("Tension"), QStringLiteral("50")});
    }

    // Loads captions through ModuleSub, so expectations follow whatever language file is set.
    QString text(const char* section, const char* key) const
    {
        return sub.loadStr(QString::fromLatin1(section), QString::fromLatin1(key));
    }

    void addBatch(const QString& number, const QVariant& stuff, const QString& name, const QString& date)
    {
        db.execute(QStringLiteral("insert into TestParm (ExaminNo, StuffNum, TestName, TestDate) values (?, ?, ?, ?)"),
                   {number, stuff, name, date});
    }
    // A TestData row of the batch, its curve file and one ReportTable row.
    void addTest(const QString& batch, const QVariant& savepath, const QVariant& standard = QStringLiteral("GB228"),
                 bool withFile = true)
    {
        // The measurement values are fixed, so every test row shows the same cells apart from its
        // batch, standard and savepath.
        db.execute(QStringLiteral("insert into TestData (TestNo, TestGB, Name, area, length, exlength, maxPr, "
                                  "averPr, breakpr, savepath) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {batch, standard, QStringLiteral("bar"), 12.5, 50, 3.25, 1000.0, 500.0, 900.0, savepath});
        // The report row is keyed by the test's savepath, which resultRows counts.
        db.execute(QStringLiteral("insert into ReportTable (titalName, prjName, resultv, TestNo) values (?, ?, ?, ?)"),
                   {QStringLiteral("F"), QStringLiteral("Fm"), QStringLiteral("1000"), savepath});
        if (withFile) {
            // Written as Data/<savepath>.DAT; a caller passes withFile false to skip it for bulk
            // rows.
            folder.write(QStringLiteral("Data/") + savepath.toString() + QStringLiteral(".DAT"), " 1 \r\n1 2 3 4\r\n");
        }
    }

    bool curveExists(const QString& savepath) const
    {
        return QFileInfo::exists(folder.file(QStringLiteral("Data/") + savepath + QStringLiteral(".DAT")));
    }
    qlonglong count(const QString& sql, const QVariantList& params = {})
    {
        // Reads the first column of the first row, so the query must return a single count.
        return db.execute(sql, params).value(0, 0).toLongLong();
    }
    qlonglong testRows(const QString& savepath)
    {
        return count(QStringLiteral("select count(*) from TestData where savepath=?"), {savepath});
    }
    qlonglong batchRows(const QString& number)
    {
        return count(QStringLiteral("select count(*) from TestParm where ExaminNo=?"), {number});
    }
    qlonglong resultRows(const QString& savepath)
    {
        return count(QStringLiteral("select count(*) from ReportTable where TestNo=?"), {savepath});
    }
    // "type|affair" of every journal row, in order.
    QStringList journalLines()
    {
        QStringList lines;
        // Ordered by adminRecNo so the lines come out in the order they were written.
        core::Recordset rs = db.execute(QStringLiteral("select affairtype, affair from OperRec order by adminRecNo"));
        for (int r = 0; r < rs.RecordCount(); ++r) {
            lines << rs.value(r, 0).toString() + u'|' + rs.value(r, 1).toString();
        }
        return lines;
    }
    // The journal line expected for a deletion keyed by a savepath or a batch number.
    static QString deleted(const QString& key) { return QStringLiteral("Operate|Delete Data:") + key; }

    // Makes every deletion of a TestData row with this savepath fail.
    void failDeletingTest(const QString& savepath)
    {
        // The savepath is pasted into the SQL text, so it must not contain a single quote; the
        // abort makes that delete statement fail.
        db.execute(QStringLiteral("create trigger fail_test before delete on TestData when old.savepath = '%1' "
                                  "begin select raise(abort, 'disk I/O error'); end")
                       .arg(savepath));
    }
    void failDeletingBatch(const QString& number)
    {
        db.execute(QStringLiteral("create trigger fail_batch before delete on TestParm when old.ExaminNo = '%1' "
                                  "begin select raise(abort, 'disk I/O error'); end")
                       .arg(number));
    }

    // Declared first, since the program folder, settings path and database file all lie under its
    // root.
    TempFolder folder;
    platform::ProgramFolder program{folder.root()};
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub sub{program, language, prompts};
    platform::SettingsStore settings{folder.file(QStringLiteral("config/Strevant.ini"))};
    core::DbConnection db;
    core::UserSession user{1, 7, QStringLiteral("tester")};
    core::ModuData journal{db, program, settings, prompts, user};
    records::SerialReceiveStandIn receive;
    // Built from the connection, journal, captions, prompts, settings, folder and receiver
    // declared above it; the window's bindings use this object for deletions.
    records::StoredTestDeletion deletion{records::DeletionBindings{db, journal, sub, prompts, settings, program, receive}};
};

} // namespace strevant::test
