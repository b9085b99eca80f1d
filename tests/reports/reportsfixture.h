/*
 * Shared setup for the report tests. It copies the three language files into a temporary program
 * folder, builds and opens a database from the schema and seed scripts, and wires the language,
 * settings, journal, result list, print selection and report context that the tests drive.
 * ChartStandIn records each chart call as text and answers with one-colour pictures.
 * overflowingTexts measures printed texts in twips to find those wider than their box. Members are
 * built in declaration order, and later ones bind to earlier ones, so the order of the member list
 * must be kept.
 */
#pragma once

// A program folder with the language files, a database, the result list and
// the print selection, for the report tests.

#include "core/appstate.h"
#include "core/dbconnection.h"
#include "core/language.h"
#include "core/modudata.h"
#include "core/modulesub.h"
#include "device/devicestate.h"
#include "mkdb/dbbuilder.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/report.h"
#include "platform/settingsstore.h"
#include "records/recordsport.h"
#include "reports/chartcapture.h"
#include "reports/reportcontext.h"
#include "reports/selprint.h"
#include "results/resultlist.h"
#include "support/testenv.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

namespace strevant::test {

// Records the chart calls; the pictures are filled with one colour each.
class ChartStandIn : public reports::ChartPort {
public:
    qint16 currentTab() const override { return tab; }
    // Only tabs 0 to 5 have a caption, because the table holds exactly six.
    QString tabCaption(qint16 t) const override
    {
        static const char* const Captions[6] = {"荷重－时间", "荷重－位移", "位移－时间",
                                                "应力－应变", "荷重－两点延伸", "测试结果"};
        return QString::fromUtf8(Captions[t]);
    }
    // Tab 5 has no unit. Otherwise sign 1 gives "N", and the other sign gives "S" for tabs 0 and 2
    // and "mm" for the rest; this is how tab 1 gets "(N-mm)".
    QString ChangeUnit(qint16 t, quint8 XYSign) const override
    {
        if (t == 5) {
            return {};
        }
        return XYSign == 1 ? QStringLiteral("N") : (t == 0 || t == 2 ? QStringLiteral("S") : QStringLiteral("mm"));
    }
    void showTab(qint16 t) override
    {
        calls << QStringLiteral("showTab(%1)").arg(t);
        tab = t;
    }
    float XShowMax() const override { return 10; }
    float YShowMax() const override { return 20; }
    // Remembers PrintIf so that plotImage is white while print colours are on and dark cyan
    // otherwise. A white pixel therefore shows that the picture was taken between the two DrawGrid
    // calls.
    void DrawGrid(float, float, bool PrintIf) override
    {
        calls << QStringLiteral("DrawGrid(%1)").arg(int(PrintIf));
        printColours = PrintIf;
    }
    void setLastDrawnIndex(qint32 index) override { calls << QStringLiteral("LastDrawnIndex=%1").arg(index); }
    void DrawLineGrid(qint16 t) override { calls << QStringLiteral("DrawLineGrid(%1)").arg(t); }
    QImage plotImage() const override { return picture(printColours ? Qt::white : Qt::darkCyan); }
    QImage frameImage() const override { return picture(Qt::green); }

    // A 40 by 30 picture in a single colour, so one pixel tells which picture was used.
    static QImage picture(Qt::GlobalColor colour)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }

    qint16 tab = 1;
    bool printColours = false;
    QStringList calls;
};

// The printed texts of a report's first page that are wider than their
// boxes in the font they print in ("section name text"), sections from
// `sections` only.
inline QStringList overflowingTexts(const platform::Report& report, const QStringList& sections)
{
    QImage paper(8, 8, QImage::Format_RGB32); // 1440 dots an inch: advances in twips
    // 1440 dots per inch divided by 0.0254 metres per inch gives about 56693 dots per metre. Font
    // advances on this paper therefore come out in twips, the unit that control widths are
    // compared in.
    paper.setDotsPerMeterX(int(1440 / 0.0254 + 0.5));
    paper.setDotsPerMeterY(int(1440 / 0.0254 + 0.5));
    QStringList cut;
    // Only the first page is measured. Only labels and fields with text, in the listed sections,
    // are checked.
    for (const platform::ReportPage::Item& item : report.pages().at(0).items) {
        const platform::ReportControl& c = item.control;
        const bool text = c.kind == platform::ReportControlKind::Label || c.kind == platform::ReportControlKind::Field;
        if (!text || c.text.isEmpty() || !sections.contains(item.section)) {
            continue;
        }
        if (QFontMetricsF(c.font.toQFont(), &paper).horizontalAdvance(c.text) > c.width) {
            cut << item.section + u' ' + c.name + u' ' + c.text;
        }
    }
    return cut;
}

class ReportsFixture : public ::testing::Test {
protected:
    // The language files are copied from the resources folder before the database is built. The
    // database is created with the same key it is then opened with. Specimen 17 matches the number
    // at the start of specimenLabel.
    ReportsFixture()
    {
        const QString dir = resourcesDir();
        for (const char* f : {"lngCH.ini", "lngEN.ini", "lngGB.ini"}) {
            QFile::copy(dir + u'/' + QString::fromLatin1(f), folder.file(QString::fromLatin1(f)));
        }
        tools::createDatabase(folder.file(QStringLiteral("DataBase.dat")), QStringLiteral("k:k"),
                              {dir + QStringLiteral("/schema.sql"), dir + QStringLiteral("/seed.sql")});
        db.open(folder.file(QStringLiteral("DataBase.dat")), QStringLiteral("k:k"));
        useLanguage(2);
        specimen.CurrentStuffId = 17;
        files.CurrentTestDate = QStringLiteral("2024-03-05");
    }

    void useLanguage(qint16 index)
    {
        // The file path follows from the index through languageFileName, so the two always agree.
        language.LangIndex = index;
        language.LangFilePath = folder.file(core::languageFileName(index));
    }

    QString text(const char* section, const char* key) const
    {
        return sub.loadStr(QString::fromLatin1(section), QString::fromLatin1(key));
    }
    QString ini(const char* key) const
    {
        const QString k = QString::fromLatin1(key);
        // Keys that start with "Body" are read from the Body section and all others from Head;
        // setIni below writes with the same rule.
        return sub.SetloadParStr(k.startsWith(QLatin1String("Body")) ? QStringLiteral("Body") : QStringLiteral("Head"), k);
    }
    void setIni(const char* key, const QString& value) const
    {
        const QString k = QString::fromLatin1(key);
        sub.WriteloadParStr(k.startsWith(QLatin1String("Body")) ? QStringLiteral("Body") : QStringLiteral("Head"), k,
                            value);
    }
    QString setting(const char* section, const char* key, const QString& def = QStringLiteral("<none>")) const
    {
        return settings.read(QString::fromLatin1(section), QString::fromLatin1(key), def);
    }

    // One block of a reopened test: "No.:n" and its results (item, value).
    void addTest(int number, const std::vector<std::pair<QString, QString>>& results)
    {
        // The heading row holds "No.:n" and a fixed text in the second column. Each result row has
        // "05" first and "F" third.
        list.addRow({QStringLiteral("No.:%1").arg(number), QStringLiteral("20240101120000"), {}, {}, {}, {}});
        for (const auto& [item, value] : results) {
            list.addRow({QStringLiteral("05"), item, QStringLiteral("F"), value, {}, {}});
        }
    }

    TempFolder folder;
    platform::ProgramFolder program{folder.root()};
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub sub{program, language, prompts};
    platform::SettingsStore settings{folder.file(QStringLiteral("config/Strevant.ini"))};
    core::DbConnection db;
    core::UserSession user{1, 7, QStringLiteral("tester")};
    core::ModuData journal{db, program, settings, prompts, user};
    core::SpecimenState specimen;
    records::TestFileState files;
    results::ResultListStandIn list;
    QString specimenLabel = QStringLiteral("17－Steel bar");
    // The two callbacks fix the specimen label and the date, so printed headers are predictable.
    reports::SelPrint selection{reports::SelPrintBindings{sub, settings, prompts, language, specimen, files, db,
                                                          [this] { return specimenLabel; },
                                                          [] { return QDate(2024, 6, 1); }}};
    // Tests set and read these after the context is built, and the commands see the changes: for
    // example, QovActivereport reads 20 after an easy print.
    qint16 QovActivereport = 0;
    qint16 QovFileNumer = 0;
    qint16 QovListViewCounter = 0;
    reports::ReportContext context{sub, settings, prompts, language,
                                   reports::ReportMarks{QovActivereport, QovFileNumer, QovListViewCounter}};
};

} // namespace strevant::test
