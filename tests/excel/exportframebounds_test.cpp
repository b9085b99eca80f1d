#include "excel/exportframe.h"

#include "excelfixture.h"
#include "support/boundedchild.h"
#include "support/craftedworkbook.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace strevant;
using namespace strevant::excel;
using platform::MsgIcon;
namespace vberr = platform::vberr;

namespace {

class ExportFrameBoundsTest : public test::ExcelFixture {
protected:
    Export writesA1(const ExportRow& row)
    {
        Export e;
        e.row = row;
        e.name = QStringLiteral("boundsExport");
        e.work = [](ExportRun& r) {
            r.sheet().setText(1, 1, QStringLiteral("done"));
            return QStringLiteral("20240101120000");
        };
        e.restore = [this] { ++restores; };
        return e;
    }

    int restores = 0;
};

} // namespace

// A template whose Sheet1 inflates to 2 GB (its directory claiming 1 KB): the
// export fails at its first cell with one report, quickly and within 1 GB more
// address space; the chart is restored and the next export with a good
// template works.
TEST_F(ExportFrameBoundsTest, AZipBombTemplateFailsOnceQuicklyAndTheNextExportWorks)
{
    const ExportRow row = ExportRows::parameterSheet();
    const QString tpl = folder.file(row.templateName);
    const QString good = tpl + QStringLiteral(".good");
    ASSERT_TRUE(QFile::rename(tpl, good));
    test::craftWorkbook(good, tpl, QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("lying"));

    QElapsedTimer clock;
    {
        test::AddressSpaceLimit limit;
        clock.start();
        frame.run(writesA1(row));
    }
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    EXPECT_LT(seconds, 3.0); // a generous guard: it takes well under a second
    std::printf("    the failing export took %.2f s\n", seconds);

    EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Failed);
    EXPECT_EQ(frame.lastFailure().number, vberr::OutOfMemory);
    EXPECT_TRUE(frame.lastFailure().description.contains(row.templateName))
        << frame.lastFailure().description.toStdString();
    const auto messages = prompts.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, QStringLiteral(u"输出数据失败！\r") + frame.lastFailure().description);
    EXPECT_EQ(messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(messages[1].text, QStringLiteral(u"错误号：7"));
    EXPECT_EQ(alarmLines().size(), 1);
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(pointer.current, MousePointer::Default);
    EXPECT_TRUE(openedDocuments().isEmpty());

    // The operator puts a good template back.
    ASSERT_TRUE(QFile::remove(tpl));
    ASSERT_TRUE(QFile::rename(good, tpl));
    prompts.clear();
    frame.run(writesA1(row));
    EXPECT_EQ(frame.lastOutcome(), ExportOutcome::Done);
    EXPECT_TRUE(prompts.messages().empty()) << prompts.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(restores, 2);
    if (row.saveAndReopen) {
        const QString saved = excelFile(QStringLiteral("20240101120000.xlsx"));
        EXPECT_EQ(openedDocuments(), QStringList{saved});
        const QJsonObject book = test::readWorkbook(saved);
        EXPECT_EQ(book["sheets"]["Sheet1"]["cells"]["A1"]["v"].toArray()[1].toString(), QStringLiteral("done"));
    }
}
