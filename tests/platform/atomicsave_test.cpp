#include "platform/atomicsave.h"
#include "platform/report.h"
#include "platform/vberrors.h"
#include "platform/workbook.h"

#include "support/syncprobe.h"
#include "support/testenv.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

using namespace strevant::platform;
using strevant::platform::xlsx::Workbook;
using strevant::test::bytesOf;
using strevant::test::inodeOf;
using strevant::test::SyncProbe;
using strevant::test::TempFolder;

namespace {

// A report of one page with a title.
Report titledReport(const QString& title)
{
    ReportControl field;
    field.kind = ReportControlKind::Field;
    field.name = QStringLiteral("Title");
    field.width = 6000;
    field.height = 400;
    field.text = title;
    field.font.name = QStringLiteral("Arial");
    field.font.size = 12;
    ReportLayout layout;
    layout.name = QStringLiteral("sync");
    layout.printWidth = 9000;
    layout.sections = {{QStringLiteral("ReportHeader"), ReportSectionType::ReportHeader, 1000, true, {field}}};
    Report report(layout);
    report.run();
    return report;
}

} // namespace

// Every saver syncs the new file before it takes the place of the earlier
// one; a sync that fails fails the save with its cause's number and keeps
// the earlier file byte for byte.
TEST(AtomicSave, TheNewFileReachesTheDiskBeforeItReplacesTheEarlierOne)
{
    struct Saver {
        const char* label;
        const char* name;
        std::function<void(const QString& target)> save;
    };
    const Saver savers[] = {
        {"workbook", "20240101120000.xlsx",
         [](const QString& target) {
             Workbook wb = Workbook::open(QStringLiteral(STREVANT_TEMPLATE_DIR "/novix.xlsx"));
             wb.sheet(QStringLiteral("Sheet1")).setText(4, 1, QStringLiteral("saved"));
             wb.saveAs(target);
         }},
        {"bitmap", "20240101120000.bmp",
         [](const QString& target) {
             QImage image(40, 30, QImage::Format_RGB32);
             image.fill(Qt::darkCyan);
             saveBitmap(image, target);
         }},
        {"PDF", "report.pdf", [](const QString& target) { titledReport(QStringLiteral("Saved")).writePdf(target); }},
    };
    struct Fault {
        const char* label;
        int cause;  // of every sync; 0: none
        int number; // of the failed save; 0: saved
    };
    const Fault faults[] = {
        {"none", 0, 0},
        {"EIO", EIO, vberr::PathFileAccessError},
        {"ENOSPC", ENOSPC, vberr::DiskFull},
        {"EDQUOT", EDQUOT, vberr::DiskFull},
        {"EINVAL (file system without sync)", EINVAL, 0},
    };
    TempFolder folder;
    int row = 0;
    for (const Saver& saver : savers) {
        for (const Fault& fault : faults) {
            SCOPED_TRACE(std::string(saver.label) + ", sync fault " + fault.label);
            const QString dir = folder.file(QStringLiteral("case%1").arg(++row));
            ASSERT_TRUE(QDir().mkpath(dir));
            const QString target = dir + QLatin1Char('/') + QLatin1String(saver.name);
            const QByteArray earlier = QByteArray("the earlier ") + saver.label;
            folder.write(QStringLiteral("case%1/").arg(row) + QLatin1String(saver.name), earlier);
            const quint64 earlierInode = inodeOf(target);

            int number = 0;
            QString description;
            SyncProbe probe(fault.cause, target);
            try {
                saver.save(target);
            } catch (const VbException& e) {
                number = e.error().number;
                description = e.error().description;
            }

            EXPECT_EQ(number, fault.number);
            // Nothing but the target stays in the folder.
            EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QLatin1String(saver.name)});
            // One sync, of the whole new file, made while the target still held
            // the earlier file.
            ASSERT_EQ(probe.syncs().size(), 1u);
            const SyncProbe::Sync& sync = probe.syncs().front();
            EXPECT_EQ(sync.watched, earlier);
            EXPECT_NE(sync.inode, earlierInode);
            if (fault.number != 0) {
                EXPECT_EQ(description,
                          vbErrorDescription(fault.number) + QStringLiteral(": ") + QDir::toNativeSeparators(target));
                EXPECT_EQ(bytesOf(target), earlier);
                EXPECT_EQ(inodeOf(target), earlierInode);
            } else {
                // The synced file is the one that then took the target's name.
                EXPECT_EQ(inodeOf(target), sync.inode);
                EXPECT_EQ(bytesOf(target), sync.content);
                EXPECT_NE(sync.content, earlier);
                EXPECT_GT(sync.content.size(), 100);
            }
        }
    }
}
