/*
 * Tests the curve file writer and reader. The writer puts out a count line, then one line per
 * record, with each value formatted to four decimals, aligned to 14-column zones and checked byte
 * for byte against vb::Format. It syncs the finished file before the file takes its name, so a
 * failed write leaves the folder as it was. The reader accepts loose layouts, appends after a
 * given index in a SampleStore and raises the store's maxima. It returns nullopt for malformed or
 * unreadable input. Further tests check stamp validation and the case-insensitive lookup of the
 * Data folder.
 */
#include "records/curvefile.h"

#include "device/devicestate.h"
#include "platform/programfolder.h"
#include "platform/vb.h"
#include "platform/vberrors.h"
#include "support/syncprobe.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <random>
#include <limits>
#include <vector>

using namespace strevant::records;
using strevant::device::SampleRecord;
using strevant::device::SampleStore;
using strevant::platform::ProgramFolder;
using strevant::platform::VbException;
using strevant::test::bytesOf;
using strevant::test::inodeOf;
using strevant::test::SyncProbe;
using strevant::test::TempFolder;
namespace vb = strevant::platform::vb;
namespace vberr = strevant::platform::vberr;

namespace {

// Appends one record to an empty buffer, so the result holds exactly the bytes that
// appendCurveLine adds for that record.
QByteArray lineOf(const SampleRecord& r)
{
    QByteArray out;
    appendCurveLine(out, r);
    return out;
}

// Returns the VB error number of a VbException thrown by f, or 0 when f returns normally. Callers
// can then compare against vberr constants, with 0 meaning success. Other exception types pass
// through.
int thrownNumber(const std::function<void()>& f)
{
    try {
        f();
    } catch (const VbException& e) {
        return e.error().number;
    }
    return 0;
}

// A store as ReadData starts it: one zeroed record, maxima at their floors.
SampleStore freshStore()
{
    SampleStore s;
    s.Samples.assign(1, SampleRecord{});
    s.MaxForce = 0;
    // Force starts at 0 while the other three maxima start at 0.1, so a file with smaller values
    // keeps those floors. In LenientLayoutsReadTheSame, extensions of 0 and -0.0125 leave
    // MaxExtension at 0.1.
    s.MaxDisplacement = s.MaxExtension = s.MaxTime = 0.1;
    return s;
}

// Takes the fields in the same order as a curve line lists them: force, displacement, extension,
// time.
void expectRecord(const SampleRecord& r, double f, double d, double e, double t)
{
    EXPECT_DOUBLE_EQ(r.Force, f);
    EXPECT_DOUBLE_EQ(r.Displacement, d);
    EXPECT_DOUBLE_EQ(r.Extension, e);
    EXPECT_DOUBLE_EQ(r.Time, t);
}

} // namespace

// The line is a blank, the decimal digits, a blank, then CR LF. For 1523 that is 1 + 4 + 1 + 2 = 8
// bytes.
TEST(CurveFileWrite, CountLineIsBlankDigitsBlankCrLf)
{
    EXPECT_EQ(curveCountLine(1523), QByteArray(" 1523 \r\n"));
    EXPECT_EQ(curveCountLine(1523).size(), 8);
    EXPECT_EQ(curveCountLine(2), QByteArray(" 2 \r\n"));
}

// Zones start at columns 1, 15, 29 and 43. A 7-character value such as 12.5000 is padded with 7
// blanks. A 14-character value ends in column 28 and leaves no blank, so the next value moves on
// to column 43.
TEST(CurveFileWrite, ValuesStandInZonesOfFourteenColumns)
{
    struct Case {
        SampleRecord record;
        QByteArray line;
    };
    const Case cases[] = {
        // The example line: 12.5000 in columns 1-7, 0.0150 from 15, 0.0000
        // from 29, 0.1000 from 43, then CR LF.
        {{12.5, 0.015, 0, 0.1}, "12.5000       0.0150        0.0000        0.1000\r\n"},
        // A negative extension starts in column 29 like any other value.
        {{1, 2, -0.0125, 3}, "1.0000        2.0000        -0.0125       3.0000\r\n"},
        // Four decimals, rounded half away from zero on the decimal form;
        // a value that rounds to zero has no minus sign.
        {{1.23456, 0.00005, -0.00004, 2.99999}, "1.2346        0.0001        0.0000        3.0000\r\n"},
        // 13 characters leave one blank; 14 or more push the next value to
        // the zone after, always behind at least one blank.
        {{12345678.5, 123456789.25, 0, 0}, "12345678.5000 123456789.2500              0.0000        0.0000\r\n"},
        {{-123456789.5, 1, 2, 3}, "-123456789.5000             1.0000        2.0000        3.0000\r\n"},
    };
    // Each case compares the whole line, padding and CR LF included.
    for (const Case& c : cases) {
        EXPECT_EQ(lineOf(c.record), c.line);
    }
}

// The writer's own "#0.0000" formatter gives Format's text to the byte.
QByteArray writtenValue(double value)
{
    // Formats one value alone, with no zone padding, so it can be compared against the reference
    // text.
    QByteArray out;
    appendCurveValue(out, value);
    return out;
}
// Produces the reference text: vb::Format with a forced point, turned into Latin-1 bytes for a
// byte comparison.
QByteArray formatted(double value)
{
    return vb::Format(value, QStringLiteral("#0.0000"), vb::DecimalSign::Point).toLatin1();
}

TEST(CurveFileWrite, ValueTextIsFormatsToTheByte)
{
    struct Case {
        double value;
        const char* text;
    };
    // Each row gives the exact expected text, and the loop also checks it against formatted(). A
    // wrong row and a writer that drifts from Format would both fail. 123456789012345678 shows the
    // rounding to 15 significant digits: it becomes 123456789012346000.
    const Case cases[] = {
        // Zeros and tiny values: never "-0.0000".
        {0.0, "0.0000"},
        {-0.0, "0.0000"},
        {-1e-300, "0.0000"},
        {-4.9e-324, "0.0000"},
        {-0.00001, "0.0000"},
        {-0.00004, "0.0000"},
        {-0.0000499999, "0.0000"},
        // Halves on the 15 digit form go away from zero.
        {0.00005, "0.0001"},
        {-0.00005, "-0.0001"},
        {0.00015, "0.0002"},
        {1.00005, "1.0001"},
        {-2.67535, "-2.6754"},
        {1234.56785, "1234.5679"},
        {0.99995, "1.0000"},
        {-9.99995, "-10.0000"},
        {99999.99995, "100000.0000"},
        {9.99999999999999e-5, "0.0001"},
        // A binary value just below the half whose 15 digits are the half.
        {std::nextafter(0.00125, 0.0), "0.0013"},
        {1.000030517578125, "1.0000"}, // 1 + 2^-15: a tie in the 16th digit
        // Large values, on both sides of where the general formatter takes over.
        {1e9, "1000000000.0000"},
        {-123456789.5, "-123456789.5000"},
        {9999999999.9999, "9999999999.9999"},
        {9999999999.99995, "10000000000.0000"},
        {1e10, "10000000000.0000"},
        {-1.5e15, "-1500000000000000.0000"},
        {123456789012345678.0, "123456789012346000.0000"},
        // Single-precision values as the store holds them.
        {double(0.1f), "0.1000"},
        {double(12.3f), "12.3000"},
        {double(-3.14159f), "-3.1416"},
        {double(2.00005f), "2.0001"}, // 2.0000500679...
        {double(1e-5f), "0.0000"},
        {double(16777217.0f), "16777216.0000"},
    };
    for (const Case& c : cases) {
        // Puts the input value in any failure message, since the expected text alone may not
        // identify it.
        SCOPED_TRACE(c.value);
        EXPECT_EQ(writtenValue(c.value), QByteArray(c.text));
        EXPECT_EQ(writtenValue(c.value), formatted(c.value));
    }
    // Infinity and NaN must throw Overflow. ADD_FAILURE is reached only if writtenValue returns.
    for (const double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        try {
            writtenValue(bad);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const VbException& e) {
            EXPECT_EQ(e.error().number, vberr::Overflow);
        }
    }
}

TEST(CurveFileWrite, ValueTextIsFormatsOnAMillionRandomValues)
{
    // The fixed seed makes the million inputs the same on every run, so a reported failure can be
    // reproduced.
    std::mt19937_64 random(0x5eed14);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-9, 11);
    std::uniform_int_distribution<int> units(-99999999, 99999999);
    std::uniform_int_distribution<int> shape(0, 3);
    int differences = 0;
    for (int i = 0; i < 1000000; ++i) {
        double v = 0;
        switch (shape(random)) {
        case 0: // any magnitude
            // A mantissa in [1, 10) times a power of ten from -9 to 11 covers tiny values as well
            // as values past the point where the general formatter takes over.
            v = mantissa(random) * std::pow(10.0, exponent(random));
            break;
        case 1: // exactly a half of the last decimal, and its neighbours
            // (units + 0.5) / 10000 puts a 5 in the fifth decimal; units = 12 gives 0.00125. When
            // i % 3 is 0 the value moves one step down, when it is 1 one step up, and when it is 2
            // it stays the same, because nextafter(v, v) returns v.
            v = (units(random) + 0.5) / 10000.0;
            v = std::nextafter(v, i % 3 == 0 ? -1e300 : (i % 3 == 1 ? 1e300 : v));
            break;
        case 2: // single precision
            // In C++ the remainder keeps its sign, so exponent % 8 lies in -7..7 (-9 gives -1, 11
            // gives 3). The product is then rounded through float.
            v = double(float(mantissa(random) * std::pow(10.0, exponent(random) % 8)));
            break;
        default: // a value with five decimals
            // A whole number divided by 100000 gives values with five decimals, such as 0.12345,
            // so each is a half at the fourth decimal.
            v = units(random) / 100000.0;
            break;
        }
        // Flips the sign of about half the values, so rounding away from zero is tested on both
        // sides.
        if (random() & 1) {
            v = -v;
        }
        // The counter grows on every mismatch, but only the first ten are reported one by one, to
        // keep a bad run's output short.
        if (writtenValue(v) != formatted(v) && ++differences <= 10) {
            ADD_FAILURE() << std::setprecision(17) << v << ": " << writtenValue(v).toStdString() << " instead of "
                          << formatted(v).toStdString();
        }
    }
    EXPECT_EQ(differences, 0);
}

TEST(CurveFileWrite, DecimalSignIsAPointWhateverTheLocale)
{
    // Saves the default locale and sets one whose decimal sign is a comma. The default is restored
    // before the comparison, so later tests see the earlier locale whatever this result is.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QByteArray line = lineOf({1234.5, 0.25, -1, 7});
    QLocale::setDefault(saved);
    EXPECT_EQ(line, QByteArray("1234.5000     0.2500        -1.0000       7.0000\r\n"));
}

TEST(CurveFileWrite, WholeFileIsCountLineAndOneLinePerRecord)
{
    // Two records give the count line " 2 " and then two zoned lines.
    const std::vector<SampleRecord> records{{0, 0, 0, 0}, {10.25, 0.5, 0, 0.1}};
    EXPECT_EQ(curveFileBytes(records), QByteArray(" 2 \r\n"
                                                  "0.0000        0.0000        0.0000        0.0000\r\n"
                                                  "10.2500       0.5000        0.0000        0.1000\r\n"));
}

TEST(CurveFileWrite, FileReadBackGivesTheValuesRoundedToFourDecimals)
{
    TempFolder folder;
    // Creates Data first, because writing into a missing folder throws PathNotFound (see
    // FailureLeavesNoNewFile).
    QDir(folder.root()).mkpath(QStringLiteral("Data"));
    const ProgramFolder program(folder.root());
    std::vector<SampleRecord> records;
    for (int i = 0; i < 1523; ++i) {
        // The last record's time is 1522 * 0.1, which is written as 152.2000, the text the end of
        // the file is checked against.
        records.push_back({i * 1.234567, i * 0.0123456, -i * 0.00077, i * 0.1});
    }
    // The path is Data under the program folder, then the stamp with ".DAT".
    const QString path = curveFilePath(program, QStringLiteral("20240305140709"));
    EXPECT_EQ(path, folder.file(QStringLiteral("Data/20240305140709.DAT")));
    writeCurveFile(path, records);
    const QByteArray bytes = folder.read(QStringLiteral("Data/20240305140709.DAT"));
    ASSERT_TRUE(bytes.startsWith(" 1523 \r\n"));
    ASSERT_TRUE(bytes.endsWith("152.2000\r\n"));

    SampleStore store = freshStore();
    // Reading at index 0 replaces the store's single zeroed record, and the count of records read
    // comes back.
    ASSERT_EQ(readCurveFile(path, store, 0), 1523);
    ASSERT_EQ(store.Samples.size(), 1523u);
    // Rounded as the file's text says: the decimal form, halves away from zero.
    const auto rounded = [](double v) {
        return strevant::platform::vb::Format(v, QStringLiteral("#0.0000"), strevant::platform::vb::DecimalSign::Point)
            .toDouble();
    };
    for (int i = 0; i < 1523; ++i) {
        const SampleRecord& r = store.Samples[std::size_t(i)];
        ASSERT_DOUBLE_EQ(r.Force, rounded(records[std::size_t(i)].Force)) << i;
        ASSERT_DOUBLE_EQ(r.Displacement, rounded(records[std::size_t(i)].Displacement)) << i;
        ASSERT_DOUBLE_EQ(r.Extension, rounded(records[std::size_t(i)].Extension)) << i;
        ASSERT_DOUBLE_EQ(r.Time, rounded(records[std::size_t(i)].Time)) << i;
    }
}

TEST(CurveFileWrite, ReplacesAFileOfTheSameName)
{
    TempFolder folder;
    // The earlier file of 5000 bytes is longer than the new content. Reading back only the new
    // bytes shows that no old tail is left.
    const QString path = folder.write(QStringLiteral("Data/20240101000000.DAT"), QByteArray(5000, 'x'));
    writeCurveFile(path, std::vector<SampleRecord>{{1, 2, 3, 4}});
    EXPECT_EQ(folder.read(QStringLiteral("Data/20240101000000.DAT")),
              QByteArray(" 1 \r\n1.0000        2.0000        3.0000        4.0000\r\n"));
}

TEST(CurveFileWrite, FailureLeavesNoNewFile)
{
    TempFolder folder;
    const std::vector<SampleRecord> good{{1, 2, 3, 4}};

    // No folder.
    EXPECT_EQ(thrownNumber([&] { writeCurveFile(folder.file(QStringLiteral("Data/a.DAT")), good); }),
              vberr::PathNotFound);
    // The failed write must not create the file.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Data/a.DAT"))));

    // A value that cannot be written: nothing is created, an earlier file
    // of the name stays as it was.
    const QString kept = folder.write(QStringLiteral("Data/b.DAT"), "old");
    // The second record is infinite, so formatting throws Overflow after the first line. The
    // earlier "old" file must stay, and the listing must hold no other file, such as a leftover
    // partial one.
    const std::vector<SampleRecord> bad{{1, 2, 3, 4}, {std::numeric_limits<double>::infinity(), 0, 0, 0}};
    EXPECT_EQ(thrownNumber([&] { writeCurveFile(kept, bad); }), vberr::Overflow);
    EXPECT_EQ(folder.read(QStringLiteral("Data/b.DAT")), QByteArray("old"));
    EXPECT_EQ(QDir(folder.file(QStringLiteral("Data"))).entryList(QDir::Files), QStringList{QStringLiteral("b.DAT")});
}

// The file is synced before it appears; any sync that fails is a failed
// write, but for a file system that cannot sync at all.
TEST(CurveFileWrite, ASyncThatFailsLeavesNoNewFile)
{
    struct Case {
        // SyncProbe makes each sync fail with this errno. EINVAL stands for a file system that
        // cannot sync, which still counts as a successful write.
        int cause;  // of every sync; 0: none
        int number; // thrown; 0: written
    };
    const Case cases[] = {
        {0, 0},
        {EIO, vberr::DeviceIoError},
        {EROFS, vberr::DeviceIoError},
        {ENOSPC, vberr::DiskFull},
        {EDQUOT, vberr::DiskFull},
        {EINVAL, 0},
    };
    const std::vector<SampleRecord> records{{1, 2, 3, 4}, {5, 6, 7, 8}};
    const QByteArray bytes = curveFileBytes(records);
    TempFolder folder;
    int row = 0;
    for (const Case& c : cases) {
        // A new file, and one replacing an earlier file of the name.
        for (const QByteArray& earlier : {QByteArray("<none>"), QByteArray("an earlier file")}) {
            SCOPED_TRACE(std::string(std::strerror(c.cause)) + ", earlier file " + earlier.toStdString());
            // Each run gets its own DataN folder, so the file listing sees only that run's files.
            const QString dir = folder.file(QStringLiteral("Data%1").arg(++row));
            QDir().mkpath(dir);
            const QString path = dir + QStringLiteral("/20240101000000.DAT");
            if (earlier != "<none>") {
                folder.write(QStringLiteral("Data%1/20240101000000.DAT").arg(row), earlier);
            }
            SyncProbe probe(c.cause, path);
            EXPECT_EQ(thrownNumber([&] { writeCurveFile(path, records); }), c.number);
            // There must be exactly one sync per write.
            ASSERT_EQ(probe.syncs().size(), 1u);
            // The whole file was synced before it took the name.
            EXPECT_EQ(probe.syncs()[0].content, bytes);
            // At sync time the name still showed the earlier state, so the new bytes were synced
            // under another name.
            EXPECT_EQ(probe.syncs()[0].watched, earlier);
            EXPECT_EQ(bytesOf(path), c.number == 0 ? bytes : earlier);
            // Hidden files are listed too, so a leftover temporary file would be seen. After a
            // failure with no earlier file, the folder must be empty.
            const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden);
            EXPECT_EQ(files, c.number != 0 && earlier == "<none>" ? QStringList()
                                                                  : QStringList{QStringLiteral("20240101000000.DAT")});
            if (c.number == 0) {
                // The file now at the path has the inode that was synced, so that file was renamed
                // into place rather than copied.
                EXPECT_EQ(inodeOf(path), probe.syncs()[0].inode);
            }
        }
    }
}

TEST(CurveFileName, OnlyFourteenDigitsAreAStamp)
{
    EXPECT_TRUE(isSaveStamp(u"20240305140709"));
    // Rejected: 13 and 15 digits, a letter, path text, a blank, full-width digits and a leading
    // minus.
    for (const char16_t* text : {u"", u"2024030514070", u"202403051407090", u"2024030514070a", u"..\\..\\x\\y.z",
                                 u"20240305 40709", u"２０２４０３０５１４０７０９", u"-2024030514070"}) {
        EXPECT_FALSE(isSaveStamp(QStringView(text))) << QString::fromUtf16(text).toStdString();
    }
}

TEST(CurveFileName, DataFolderIsFoundWithoutRegardToCase)
{
    TempFolder folder;
    // The folder and file on disk are lowercase, and curveFilePath must return the path with that
    // case.
    QDir(folder.root()).mkpath(QStringLiteral("data"));
    folder.write(QStringLiteral("data/20240305140709.dat"), " 1 \r\n1 2 3 4\r\n");
    const ProgramFolder program(folder.root());
    EXPECT_EQ(curveFilePath(program, QStringLiteral("20240305140709")),
              folder.file(QStringLiteral("data/20240305140709.dat")));
}

TEST(CurveFileRead, LenientLayoutsReadTheSame)
{
    // The layouts vary the separators (blanks, tabs, commas), the line ends, a missing final
    // newline, blank lines, records split across lines, signs and exponents, and trailing text or
    // lines beyond the counted records.
    const QByteArray layouts[] = {
        " 2 \r\n12.5000       0.0150        0.0000        0.1000\r\n"
        "-3.0000       1.0000        -0.0125       0.2000\r\n",
        "2\r\n12.5 0.015 0 0.1\r\n-3 1 -0.0125 0.2\r\n",
        "2\n12.5,0.015,0,0.1\n-3,1,-0.0125,.2",
        "2 , 12.5 , 0.015 , 0 , 0.1 , -3 , 1 , -0.0125 , 0.2",
        "\t 2\r\n\r\n12.5\t0.015\t0\t0.1\r\n-3 1\r\n-0.0125 0.2\r\n",
        "2 12.5 0.015 0 0.1 -3 1 -0.0125 0.2 and text after the count is ignored",
        "+2 1.25E+1 15e-3 0 0.1 -3 1 -1.25e-2 0.2",
        // More lines than the count.
        " 2 \r\n12.5 0.015 0 0.1\r\n-3 1 -0.0125 0.2\r\n99 99 99 99\r\n",
    };
    for (const QByteArray& bytes : layouts) {
        SampleStore store = freshStore();
        ASSERT_EQ(readCurveRecords(bytes, store, 0), 2) << bytes.toStdString();
        ASSERT_EQ(store.Samples.size(), 2u);
        expectRecord(store.Samples[0], 12.5, 0.015, 0, 0.1);
        expectRecord(store.Samples[1], -3, 1, -0.0125, 0.2);
        // MaxForce 12.5 and MaxTime 0.2 come from the data. MaxDisplacement 1 beats the 0.1 floor.
        // MaxExtension stays at the 0.1 floor.
        EXPECT_DOUBLE_EQ(store.MaxForce, 12.5);
        EXPECT_DOUBLE_EQ(store.MaxDisplacement, 1);
        EXPECT_DOUBLE_EQ(store.MaxExtension, 0.1);
        EXPECT_DOUBLE_EQ(store.MaxTime, 0.2);
    }
}

TEST(CurveFileRead, BrokenFilesAreRefused)
{
    // Refused: a missing, zero, negative, fractional or non-numeric count; a count larger than the
    // bytes could hold; a last record that is cut short; and fields that are not plain finite
    // decimal numbers.
    const QByteArray broken[] = {
        "",
        "   \r\n",
        " 0 \r\n",
        " -2 \r\n1 2 3 4\r\n1 2 3 4\r\n",
        " 1.5 \r\n1 2 3 4\r\n1 2 3 4\r\n",
        "abc\r\n1 2 3 4\r\n",
        // More records than the bytes could hold: refused before any
        // allocation, however large the count.
        " 3 \r\n1 2 3 4\r\n1 2 3 4\r\n",
        " 2000000000 \r\n1 2 3 4\r\n",
        " 99999999999 \r\n1 2 3 4\r\n",
        // Ends inside the last record.
        " 2 \r\n1 2 3 4\r\n5 6 7 \r\n           \r\n",
        // Something that is not a number.
        " 2 \r\n1 2 3 4\r\n5 6 x 8\r\n",
        " 2 \r\n1 2 3 4\r\n5 6 7.5.1 8\r\n",
        " 2 \r\n1 2 3 4\r\n5 6 1D2 8\r\n",
        " 2 \r\n1 2 3 4\r\n5 nan 7 8\r\n",
        " 2 \r\n1 2 3 4\r\n5 inf 7 8\r\n",
        " 2 \r\n1 2 3 4\r\n5 1e999 7 8\r\n",
        " 2 \r\n1 2 3 4\r\n5 \"6\" 7 8\r\n",
        // An empty field between two commas.
        " 2 \r\n1,2,3,4\r\n5,,7,8\r\n",
    };
    for (const QByteArray& bytes : broken) {
        SampleStore store = freshStore();
        // Every broken input gives nullopt, not a partial count.
        EXPECT_EQ(readCurveRecords(bytes, store, 0), std::nullopt) << bytes.toStdString();
    }
}

TEST(CurveFileRead, AppendsAfterTheEarlierTestsAndKeepsThem)
{
    SampleStore store = freshStore();
    // The first file fills indexes 0 and 1, replacing the zeroed record.
    ASSERT_EQ(readCurveRecords(" 2 \r\n1 2 3 4\r\n5 6 7 8\r\n", store, 0), 2);
    // A file that fails part-way: its complete records raise the maxima, and
    // the store is sized for it.
    EXPECT_EQ(readCurveRecords(" 3 \r\n50 1 1 1\r\n2 60 2 2\r\n9 9 9\r\n    \r\n", store, 2), std::nullopt);
    EXPECT_DOUBLE_EQ(store.MaxForce, 50);
    EXPECT_DOUBLE_EQ(store.MaxDisplacement, 60);
    EXPECT_EQ(store.Samples.size(), 5u);
    // The next file takes the same place; the store is resized to exactly its
    // end.
    ASSERT_EQ(readCurveRecords(" 1 \r\n-1 -2 -3 -4\r\n", store, 2), 1);
    ASSERT_EQ(store.Samples.size(), 3u);
    expectRecord(store.Samples[0], 1, 2, 3, 4);
    expectRecord(store.Samples[1], 5, 6, 7, 8);
    expectRecord(store.Samples[2], -1, -2, -3, -4);
    EXPECT_DOUBLE_EQ(store.MaxExtension, 7);
    EXPECT_DOUBLE_EQ(store.MaxTime, 8);
}

TEST(CurveFileRead, NumbersOfOneField)
{
    struct Case {
        const char* field;
        std::optional<double> value;
    };
    // Accepted fields have an optional sign, an optional fraction and a decimal exponent. A bare
    // sign, a bare point, two signs, a trailing sign, hex and an incomplete exponent are refused.
    const Case cases[] = {
        {"12.5000", 12.5}, {"-0.0125", -0.0125}, {"3", 3.0}, {"+3", 3.0}, {".5", 0.5}, {"5.", 5.0},
        {"1E-3", 0.001}, {"0.30000000000000004", 0.30000000000000004},
        {"123456789012345678901", 123456789012345678901.0},
        {"", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt}, {"+-1", std::nullopt}, {"1-", std::nullopt},
        {"0x10", std::nullopt}, {"e5", std::nullopt}, {"1e", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(curveNumber(QByteArrayView(c.field)), c.value) << c.field;
    }
    // The fast path and the full reader agree on every four-decimal text.
    for (int i = -200000; i <= 200000; i += 7) {
        const QByteArray text = QByteArray::number(i / 10000.0, 'f', 4);
        ASSERT_EQ(curveNumber(text), std::strtod(text.constData(), nullptr)) << text.toStdString();
    }
}

TEST(CurveFileRead, MissingOrUnreadableFileIsBroken)
{
    TempFolder folder;
    SampleStore store = freshStore();
    // A missing file, an empty file and a directory all count as broken, with nullopt rather than
    // a thrown error.
    EXPECT_EQ(readCurveFile(folder.file(QStringLiteral("none.DAT")), store, 0), std::nullopt);
    EXPECT_EQ(readCurveFile(folder.write(QStringLiteral("empty.DAT"), {}), store, 0), std::nullopt);
    QDir(folder.root()).mkpath(QStringLiteral("dir.DAT"));
    EXPECT_EQ(readCurveFile(folder.file(QStringLiteral("dir.DAT")), store, 0), std::nullopt);
}
