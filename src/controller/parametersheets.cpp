/*
 * Fills the two parameter listings from the ParamBuffer left by the link's parameter read. The
 * parameter sheet computes labelled values, coefficients and capacities from load-channel and
 * general words, and the word sheet lists each word in turn. Words wraps the buffer and chooses
 * between the hexadecimal-text and binary readers: load-channel words follow FormatMarker, and the
 * rest are always hexadecimal text. The command class wraps each writer in an Export for the
 * workbook frame, and the writer's return value is the name the workbook is saved under.
 */
#include "controller/parametersheets.h"

#include "core/appstate.h"
#include "device/dataframe.h"
#include "platform/vb.h"
#include "platform/vberrors.h"
#include "platform/workbook.h"

#include <limits>

namespace strevant::controller {

namespace vb = platform::vb;
using platform::VbException;

namespace {

// The words of the three load-channel blocks: relative addresses 0 to 355.
constexpr qint32 LastChannelWord = 355;
constexpr int WordRows = 135;
constexpr int ChannelWordRows = 72;
constexpr int LabelOffset = 39;

// The ParamBuffer index of relative address r.
qint16 indexOfRelative(qint32 r)
{
    return qint16(r / device::para::AddressStep * device::para::WordBytes);
}

// The block's words as the sheets read them.
class Words {
public:
    Words(const device::ParamTable& buffer, platform::Prompts& prompts)
        : buffer_(buffer), prompts_(prompts)
    {
    }

    qint32 hexAt(qint16 index) const { return device::ParaInteger(buffer_, index, prompts_); }
    qint32 binaryAt(qint16 index) const { return device::BTOResult(buffer_, index, prompts_); }
    bool channelsAsHexText() const
    {
        return hexAt(device::para::FormatMarker) == device::para::HexTextFormat;
    }

    // By relative address.
    qint32 hex(qint32 r) const { return hexAt(indexOfRelative(r)); }
    qint32 binary(qint32 r) const { return binaryAt(indexOfRelative(r)); }

private:
    const device::ParamTable& buffer_;
    platform::Prompts& prompts_;
};

// Two words multiplied as 32-bit signed integers: 6 outside that range.
qint32 product32(qint32 a, qint32 b)
{
    // The product is taken in 64 bits so the range test sees the true value. For example, 50000 ×
    // 50000 = 2.5e9 is above the 32-bit maximum and throws 6 instead of wrapping.
    const qint64 p = qint64(a) * qint64(b);
    if (p < std::numeric_limits<qint32>::min() || p > std::numeric_limits<qint32>::max()) {
        throw VbException(platform::vberr::Overflow);
    }
    return qint32(p);
}

} // namespace

QString ParameterSheets::writeHardwareSheet(platform::xlsx::Worksheet& sheet, platform::Prompts& prompts) const
{
    const Words words(s_.block.ParamBuffer, prompts);
    const bool hexChannels = words.channelsAsHexText();
    // A load-channel word in the block's encoding.
    const auto ch = [&](qint32 r) {
        // Relative addresses above 355 are general words, which are read through words.hex
        // instead.
        Q_ASSERT(r <= LastChannelWord);
        return hexChannels ? words.hex(r) : words.binary(r);
    };
    const auto chQuotient = [&](qint32 num, qint32 den) {
        return vb::Divide(double(ch(num)), double(ch(den)));
    };
    const auto hexQuotient = [&](qint32 num, qint32 den) {
        return vb::Divide(double(words.hex(num)), double(words.hex(den)));
    };
    // The label first, then the value computed and written.
    const auto put = [&](int row, const QString& label, const auto& value) {
        // The label is set before value() runs, so when a division or product throws, the row
        // keeps its label and the sheet is left partly written.
        sheet.setText(row, 1, label);
        sheet.setNumber(row, 2, double(value()));
    };
    const auto putText = [&](int row, const QString& label, const QString& value) {
        sheet.setText(row, 1, label);
        sheet.setText(row, 2, value);
    };

    const QString ordinals[] = {QStringLiteral(u"一"), QStringLiteral(u"二"), QStringLiteral(u"三")};
    for (int c = 0; c < 3; ++c) {
        // Each channel's words start 120 relative addresses apart, and each channel fills ten
        // rows. For example, channel 2 (c = 1) has base 120 and rows 11 to 20: ranges at 125, 130
        // and 135 in rows 11-13, its zero at 120 in row 14, above-zero coefficients 150/155,
        // 160/165 and 170/175 in rows 15-17, and below-zero ones 180/185, 190/195 and 200/205 in
        // rows 18-20.
        const qint32 b = c * 120;
        const int first = c * 10 + 1;
        const QString channel = QString::number(c + 1) + QLatin1Char('.');
        for (int k = 0; k < 3; ++k) {
            put(first + k, channel + QStringLiteral(u"力量区间") + ordinals[k], [&] { return ch(b + 5 * (k + 1)); });
        }
        put(first + 3, channel + QStringLiteral(u"力量零点值"), [&] { return ch(b); });
        for (int k = 0; k < 3; ++k) {
            put(first + 4 + k, channel + QStringLiteral(u"系数") + ordinals[k] + QStringLiteral(u"（零上）"),
                [&] { return chQuotient(b + 30 + 10 * k, b + 35 + 10 * k); });
        }
        for (int k = 0; k < 3; ++k) {
            put(first + 7 + k, channel + QStringLiteral(u"系数") + ordinals[k] + QStringLiteral(u"（零下）"),
                [&] { return chQuotient(b + 60 + 10 * k, b + 65 + 10 * k); });
        }
    }
    // Channel 1 alone has a capacity divisor.
    put(32, QStringLiteral(u"容量1"), [&] { return vb::Divide(double(product32(ch(90), ch(95))), double(ch(100))); });
    // Channels 2 and 3 give the product itself, without a divisor; like capacity 1, it throws 6
    // when it leaves 32 bits.
    put(33, QStringLiteral(u"容量2"), [&] { return product32(ch(210), ch(215)); });
    put(34, QStringLiteral(u"容量3"), [&] { return product32(ch(330), ch(335)); });
    put(35, QStringLiteral(u"传感器个数"), [&] { return words.hex(665); });
    // Row 31 is written after row 35, so an exception from the capacities stops before row 31 is
    // written.
    put(31, QStringLiteral(u"传感器序号"), [&] { return words.hex(560); });
    put(36, QStringLiteral(u"全程位移"), [&] { return hexQuotient(460, 465); });
    put(37, QStringLiteral(u"大变形系数"), [&] { return hexQuotient(450, 455); });
    put(38, QStringLiteral(u"小变形系数"), [&] { return hexQuotient(380, 385); });
    put(39, QStringLiteral(u"马达类型"), [&] { return words.hex(470); });
    put(40, QStringLiteral(u"最高转速"), [&] { return words.hex(475); });
    put(41, QStringLiteral(u"丝杆导程"), [&] { return words.hex(480); });
    put(42, QStringLiteral(u"减速比"), [&] { return words.hex(485); });
    // Rows 43, 49 and 51 are left as the template has them.
    put(44, QStringLiteral(u"串口号"), [&] { return s_.link.ControllerPort; });
    // The serial settings are fixed texts; only the port number comes from the link state.
    putText(45, QStringLiteral(u"波特率"), QStringLiteral("19200"));
    putText(46, QStringLiteral(u"数据位"), QStringLiteral("8"));
    putText(47, QStringLiteral(u"奇偶校验位"), QStringLiteral("None"));
    putText(48, QStringLiteral(u"停止位"), QStringLiteral("1"));
    put(50, QStringLiteral(u"客户编号"), [&] { return words.hex(570); });
    // Stored forces are divided by KgfFactor to give kilograms.
    put(52, QStringLiteral(u"最大力值(kg)"), [&] { return double(s_.loadCell.FullScaleForce) / device::KgfFactor; });
    put(53, QStringLiteral(u"测试速度"), [&] { return s_.standard.StdRunSpeed; });
    put(54, QStringLiteral(u"定荷重(kg)"), [&] { return double(s_.standard.StdForceTarget) / device::KgfFactor; });
    put(55, QStringLiteral(u"定位移"), [&] { return s_.standard.StdDispTarget; });
    put(56, QStringLiteral(u"断点比例"), [&] { return float(s_.loadCell.BreakPointPermille); });
    return QString::fromLatin1(HardwareSaveName);
}

QString ParameterSheets::writeWordSheet(platform::xlsx::Worksheet& sheet, platform::Prompts& prompts) const
{
    const Words words(s_.block.ParamBuffer, prompts);
    // CInt throws 6 for a marker outside −32768..32767, before the loop writes any cell.
    const qint16 marker = vb::CInt(double(words.hexAt(device::para::FormatMarker)));
    for (int n = 1; n <= WordRows; ++n) {
        const auto index = qint16(device::para::WordBytes * (n - 1));
        sheet.setNumber(n, 1, n + LabelOffset);
        // Rows 1 to 72 hold the load-channel words, read as binary unless the marker equals
        // HexTextFormat. For example, with any other marker, row 72 is read as binary and row 73
        // as hexadecimal text.
        const bool binary = n <= ChannelWordRows && marker != device::para::HexTextFormat;
        sheet.setNumber(n, 2, binary ? words.binaryAt(index) : words.hexAt(index));
    }
    // The save name comes from CustomerNo read as hexadecimal text, whatever the marker is.
    return platform::vb::Str(words.hexAt(device::para::CustomerNo));
}

excel::Export ParameterSheetCommands::hardwareExport() const
{
    excel::Export e;
    e.row = excel::ExportRows::parameterSheet();
    e.name = QStringLiteral("Hareware_file");
    // The lambda captures this, so the command object must outlive any run of the returned export.
    e.work = [this](excel::ExportRun& run) { return sheets_.writeHardwareSheet(run.sheet(), run.prompts()); };
    return e;
}

excel::Export ParameterSheetCommands::wordExport() const
{
    excel::Export e;
    e.row = excel::ExportRows::parameterWords();
    e.name = QStringLiteral("ReadHard_file");
    e.work = [this](excel::ExportRun& run) { return sheets_.writeWordSheet(run.sheet(), run.prompts()); };
    return e;
}

void ParameterSheetCommands::Hareware_file()
{
    frame_.run(hardwareExport());
}

void ParameterSheetCommands::ReadHard_file()
{
    frame_.run(wordExport());
}

} // namespace strevant::controller
