/*
 * Checks the binary layout record of the special report. LayoutRecord::write and read must
 * round-trip the three built-in designs byte for byte and agree with the compiled-in stored
 * records. They must also place frames, sections, captions and control fields at set offsets, and
 * refuse cut or damaged input. The helpers compare layouts field by field, read little-endian
 * integers and find a control by searching for its length-prefixed UTF-16 name. Offsets in the
 * tests are built from those name lengths, so a renamed control moves every later byte.
 */
#include "layoutrecords/designs.h"
#include "platform/codepage.h"
#include "platform/report.h"
#include "specialreport/layoutrecord.h"
#include "specialreport/storedlayouts.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace strevant;
using platform::ReportControl;
using platform::ReportControlKind;
using platform::ReportLayout;
using specialreport::LayoutRecord;

namespace {

void expectSameControl(const ReportControl& a, const ReportControl& b)
{
    SCOPED_TRACE(a.name.toStdString());
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(QRect(a.left, a.top, a.width, a.height), QRect(b.left, b.top, b.width, b.height));
    EXPECT_EQ(a.visible, b.visible);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.borders, b.borders);
    EXPECT_EQ(a.backColor, b.backColor);
    EXPECT_EQ(a.foreColor, b.foreColor);
    // Fonts are compared only for the kinds that show text.
    if (a.kind == ReportControlKind::Label || a.kind == ReportControlKind::Field ||
        a.kind == ReportControlKind::RichText) {
        EXPECT_TRUE(a.font == b.font) << a.font.name.toStdString() << " " << b.font.name.toStdString();
        EXPECT_EQ(a.font.charset, b.font.charset);
    }
    EXPECT_EQ(a.outputFormat, b.outputFormat);
    // Line style is compared only for lines.
    if (a.kind == ReportControlKind::Line) {
        EXPECT_EQ(a.lineStyle, b.lineStyle);
    }
    EXPECT_EQ(a.stored, b.stored);
}

void expectSameLayout(const ReportLayout& a, const ReportLayout& b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.printWidth, b.printWidth);
    EXPECT_EQ(a.reportText, b.reportText);
    EXPECT_EQ(a.margins, b.margins);
    EXPECT_EQ(a.windowPlace, b.windowPlace);
    EXPECT_EQ(a.caption, b.caption);
    EXPECT_EQ(a.layoutId, b.layoutId);
    EXPECT_EQ(a.secondId, b.secondId);
    EXPECT_EQ(a.trailerFlag, b.trailerFlag);
    EXPECT_EQ(a.trailerCode, b.trailerCode);
    EXPECT_EQ(a.windowBytes, b.windowBytes);
    EXPECT_EQ(a.windowIcon, b.windowIcon);
    // ASSERT stops before indexing when the section or control counts differ.
    ASSERT_EQ(a.sections.size(), b.sections.size());
    for (std::size_t s = 0; s < a.sections.size(); ++s) {
        EXPECT_EQ(a.sections[s].name, b.sections[s].name);
        EXPECT_EQ(a.sections[s].type, b.sections[s].type);
        EXPECT_EQ(a.sections[s].height, b.sections[s].height);
        EXPECT_EQ(a.sections[s].storedFlag, b.sections[s].storedFlag);
        ASSERT_EQ(a.sections[s].controls.size(), b.sections[s].controls.size());
        for (std::size_t c = 0; c < a.sections[s].controls.size(); ++c) {
            expectSameControl(a.sections[s].controls[c], b.sections[s].controls[c]);
        }
    }
}

std::vector<ReportLayout> designs()
{
    return {tools::vaskoDesign(), tools::repDataLDesign(), tools::repDataLineDesign()};
}

quint32 u32At(const QByteArray& b, qsizetype at)
{
    // Reads the four bytes at offset at as a little-endian unsigned value.
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 u16At(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

QByteArray utf16z(const QString& s)
{
    // Encodes each UTF-16 unit low byte first and appends a two-byte zero terminator, so
    // ReportHeader's 12 units give 26 bytes.
    QByteArray out;
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    out.append(2, '\0');
    return out;
}

// Start of the record of a control (its length field).
qsizetype controlAt(const QByteArray& record, const QString& name)
{
    // The search key is the 16-bit little-endian byte length of the encoded name, followed by the
    // name itself.
    const QByteArray text = utf16z(name);
    QByteArray lengthAndName;
    lengthAndName.append(char(text.size() & 0xFF));
    lengthAndName.append(char(text.size() >> 8));
    lengthAndName.append(text);
    const qsizetype at = record.indexOf(lengthAndName);
    // The name's length field is preceded by 16 bytes and the 4-byte control length, so stepping
    // back 20 lands on that control length; a miss returns -1.
    return at < 0 ? -1 : at - 16 - 4;
}

} // namespace

TEST(LayoutRecord, EveryDesignReadsBackAsWrittenAndFromTheCompiledRecord)
{
    for (const ReportLayout& design : designs()) {
        SCOPED_TRACE(design.name.toStdString());
        // Each design must survive write, read, write with identical bytes, and the compiled-in
        // record for its name must equal the freshly written one.
        const QByteArray record = LayoutRecord::write(design);
        QString error;
        const std::optional<ReportLayout> read = LayoutRecord::read(record, &error);
        ASSERT_TRUE(read) << error.toStdString();
        expectSameLayout(design, *read);
        EXPECT_EQ(LayoutRecord::write(*read), record);
        // The compiled-in record is the same record.
        EXPECT_EQ(specialreport::storedLayoutRecord(design.name).toByteArray(), record);
    }
    // An unknown name yields an empty record.
    EXPECT_TRUE(specialreport::storedLayoutRecord(u"other").isEmpty());
}

TEST(LayoutRecord, FrameSectionsAndTrailerOfTheSpecialReport)
{
    const QByteArray r = LayoutRecord::write(tools::vaskoDesign());
    EXPECT_EQ(r.left(5), QByteArray::fromHex("ffcc310000"));
    EXPECT_EQ(r.mid(37, 16), QByteArray::fromHex("cf5686d29779204ebcc42a093477c57a"));
    // The value at 89 equals the record size minus 91, and the value at 93 is 5 less than that.
    EXPECT_EQ(u32At(r, 89), quint32(r.size() - 91));
    EXPECT_EQ(u32At(r, 93), u32At(r, 89) - 5);
    // The 16-bit length 5 is followed at 100 by the five bytes of vasko.
    EXPECT_EQ(u16At(r, 98), 5);
    EXPECT_EQ(r.mid(100, 5), "vasko");
    EXPECT_EQ(r.mid(105, 3), QByteArray::fromHex("00ff1c"));
    EXPECT_EQ(r.mid(109, 28), LayoutRecord::ProgId);
    // No engine header: the first section follows the engine's name.
    EXPECT_EQ(u16At(r, 133 + 5), 26);
    EXPECT_EQ(r.mid(135 + 5, 26), utf16z(QStringLiteral("ReportHeader")));
    EXPECT_TRUE(r.endsWith(QByteArray::fromHex("ff040000")));
    // The detail section: count 0, then the separator straight away.
    const QByteArray detail = utf16z(QStringLiteral("Detail"));
    // at points just past the encoded name Detail, so the following offsets count from the end of
    // that name.
    const qsizetype at = r.indexOf(detail) + detail.size();
    EXPECT_EQ(u32At(r, at + 4), 6u);  // type
    EXPECT_EQ(u32At(r, at + 8), 15u); // height
    // The control count at +66 is 0, matching the first design's section of height 15 with no
    // controls in the table below.
    EXPECT_EQ(u32At(r, at + 66), 0u);
    EXPECT_EQ(r.mid(at + 70, 18), QByteArray::fromHex("ffff020000001000010000000000000000 00"));
    // No window caption: the preview is titled with the program's name.
    EXPECT_TRUE(specialreport::storedLayout(u"vasko").caption.isEmpty());
}

TEST(LayoutRecord, AWindowCaptionIsStoredAsAnsiText)
{
    const QByteArray r = LayoutRecord::write(tools::repDataLineDesign());
    const QByteArray caption = platform::encodeAnsi(QStringLiteral(u"数据图形报表"));
    // The caption must appear behind the one-byte tag as its encoded bytes, with a 16-bit
    // little-endian length before them and a zero byte after.
    QByteArray entry = QByteArray::fromHex("0b");
    entry.append(char(caption.size() & 0xFF));
    entry.append(char(caption.size() >> 8));
    entry.append(caption);
    entry.append(char(0));
    EXPECT_NE(r.indexOf(entry), -1);
}

TEST(LayoutRecord, ControlRecordsCarryEmptyTextsBordersAndStoredValues)
{
    const QByteArray vasko = LayoutRecord::write(tools::vaskoDesign());
    // A header field: no stored value, bottom border, no text at all.
    const qsizetype f = controlAt(vasko, QStringLiteral("Field272"));
    ASSERT_GT(f, 0);
    // 18 is the encoded Field272: eight units times 2 plus the terminator. The other terms step
    // over constant-size fields of the control record.
    const qsizetype afterName = f + 4 + 16 + 2 + 18;
    const qsizetype variant = afterName + 20 + 16 + 2;
    EXPECT_EQ(u16At(vasko, variant), 0);
    EXPECT_EQ(vasko.mid(variant + 2, 16), QByteArray::fromHex("00000000000000000000000001000000"));
    const qsizetype own = variant + 2 + 16 + 18;
    EXPECT_EQ(u16At(vasko, own + 4), 0);            // no caption, no terminator
    EXPECT_EQ(u32At(vasko, own + 6), 0xFFFFFFu);    // background follows at once
    // The simple report's Field5 stores an empty text value: two bytes more.
    const QByteArray simple = LayoutRecord::write(tools::repDataLDesign());
    const qsizetype f5 = controlAt(simple, QStringLiteral("Field5"));
    const qsizetype f7 = controlAt(simple, QStringLiteral("Field7"));
    // Field5 and Field7 have names of equal length, so their control lengths differ only by the
    // two-byte empty text value.
    EXPECT_EQ(u32At(simple, f5), u32At(simple, f7) + 2);
    // 14 is the encoded Field5, six units times 2 plus the terminator, in place of the 18 used for
    // Field272.
    EXPECT_EQ(u16At(simple, f5 + 4 + 16 + 2 + 14 + 20 + 16 + 2), 8);
}

TEST(LayoutRecord, KindsMembersAndSectionsOfTheThreeLayouts)
{
    struct Expect {
        std::map<ReportControlKind, int> kinds;
        std::vector<std::pair<int, int>> sections; // height, controls
        int lastMember;
    };
    // Per design: the count of controls of each kind, each section's height and control count in
    // order, and the member number that must name labTital.
    const Expect expected[3] = {
        {{{ReportControlKind::Label, 39}, {ReportControlKind::Field, 259}, {ReportControlKind::Line, 39},
          {ReportControlKind::Shape, 1}, {ReportControlKind::Image, 2}},
         {{1770, 26}, {9255, 307}, {15, 0}, {375, 4}, {4395, 3}},
         4344},
        {{{ReportControlKind::Label, 7}, {ReportControlKind::Field, 32}, {ReportControlKind::Line, 1},
          {ReportControlKind::Shape, 1}, {ReportControlKind::Image, 2}, {ReportControlKind::RichText, 1}},
         {{3705, 23}, {465, 7}, {375, 7}, {435, 4}, {6345, 3}},
         4048},
        {{{ReportControlKind::Label, 12}, {ReportControlKind::Field, 20}, {ReportControlKind::Line, 3},
          {ReportControlKind::Image, 2}},
         {{1950, 10}, {765, 8}, {720, 13}, {510, 3}, {8175, 3}},
         4041},
    };
    const std::vector<ReportLayout> all = designs();
    for (int i = 0; i < 3; ++i) {
        // Each design first goes through write and read, so the counts are those of the record
        // rather than of the design in memory.
        const ReportLayout l = *LayoutRecord::read(LayoutRecord::write(all[std::size_t(i)]));
        SCOPED_TRACE(l.name.toStdString());
        std::map<ReportControlKind, int> kinds;
        std::vector<std::pair<int, int>> sections;
        for (const auto& s : l.sections) {
            sections.emplace_back(s.height, int(s.controls.size()));
            for (const auto& c : s.controls) {
                ++kinds[c.kind];
                // Every control lies inside its section.
                const int top = c.kind == ReportControlKind::Line ? std::min(c.top, c.height) : c.top;
                const int bottom = c.kind == ReportControlKind::Line ? std::max(c.top, c.height) : c.top + c.height;
                EXPECT_GE(top, 0) << c.name.toStdString();
                EXPECT_LE(bottom, s.height) << c.name.toStdString();
            }
        }
        EXPECT_EQ(kinds, expected[i].kinds);
        EXPECT_EQ(sections, expected[i].sections);
        platform::Report report(l);
        EXPECT_EQ(report.controlMember(expected[i].lastMember).name, QStringLiteral("labTital"));
    }
    platform::Report vasko(*LayoutRecord::read(LayoutRecord::write(all[0])));
    const std::pair<int, const char*> members[] = {{4005, "labCoName"}, {4031, "Shape2"},   {4032, "Line31"},
                                                   {4058, "Line120"},   {4059, "Field800"}, {4338, "labaddress"},
                                                   {4342, "imgBak"},    {4343, "imgshape"}, {4344, "labTital"}};
    for (const auto& [member, name] : members) {
        EXPECT_EQ(vasko.controlMember(member).name, QString::fromLatin1(name)) << member;
    }
    // 62 controls of the page header carry the #,##0.00 format.
    int formatted = 0;
    for (const auto& c : vasko.section(QStringLiteral("PageHeader")).controls) {
        formatted += c.outputFormat == QStringLiteral("#,##0.00") ? 1 : 0;
    }
    EXPECT_EQ(formatted, 62);
    for (const char* hidden : {"Label35", "Label48", "Line100", "Line106"}) {
        EXPECT_FALSE(vasko.control(QString::fromLatin1(hidden)).visible) << hidden;
    }
}

TEST(LayoutRecord, TruncatedOrCorruptedRecordsAreRefusedWithoutACrash)
{
    const QByteArray record = LayoutRecord::write(tools::repDataLDesign());
    // Every cut is refused.
    for (qsizetype n = 0; n < record.size(); n += (n < 400 ? 1 : 37)) {
        EXPECT_FALSE(LayoutRecord::read(QByteArrayView(record).first(n))) << n;
    }
    // One extra trailing byte is refused as well, so read requires the exact length.
    QByteArray longer = record + QByteArray(1, '\0');
    EXPECT_FALSE(LayoutRecord::read(longer));
    // A control's length running past its section is refused.
    QByteArray bad = record;
    const qsizetype f = controlAt(bad, QStringLiteral("Field1"));
    // A huge value in Field1's length field must be refused with an error message rather than
    // followed.
    qToLittleEndian<quint32>(0x7FFFFFF0u, bad.data() + f);
    QString error;
    EXPECT_FALSE(LayoutRecord::read(bad, &error));
    EXPECT_FALSE(error.isEmpty());
    // Random damage: never a crash; whatever is accepted writes back.
    std::mt19937 random(17);
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = record;
        // Each round overwrites one to four random positions with random byte values.
        const int flips = 1 + int(random() % 4);
        for (int k = 0; k < flips; ++k) {
            damaged[qsizetype(random() % quint32(damaged.size()))] = char(random() & 0xFF);
        }
        if (const auto layout = LayoutRecord::read(damaged)) {
            // Any layout that read accepts must write a record that read accepts again.
            EXPECT_TRUE(LayoutRecord::read(LayoutRecord::write(*layout)));
        }
    }
}
