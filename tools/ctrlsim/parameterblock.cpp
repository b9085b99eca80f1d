/*
 * Holds the controller's parameter words as a map from address to value and converts them between
 * a text file, a built-in default and the bytes sent on the wire. parse reads "address value"
 * lines into the map and only afterwards checks that every word not sent as binary fits 16 bits,
 * because the kind of each word is known only once the whole block is read. toText writes the map
 * back in the same form with names added. wireWord sends a word either as four little-endian bytes
 * or through device::hexRule, and capacityKg and fullStrokeCoef derive quantities from particular
 * words.
 */
#include "ctrlsim/parameterblock.h"

#include "device/frames.h"

#include <QFile>
#include <QRegularExpression>

namespace strevant::ctrlsim {

namespace {

// Names of the words the host evaluates or shows, for the text form.
QString wordName(int address)
{
    // Only addresses in the parameter range are matched against the per-channel words: zero, three
    // ranges, up and down coefficient pairs with the denominator 5 addresses after the numerator,
    // and two capacity words. Anything else falls through to the fixed words or gets an empty
    // name.
    if (address >= param::FirstAddress && address <= param::LastAddress) {
        for (int channel = 1; channel <= 3; ++channel) {
            const QString ch = QString::number(channel);
            if (address == param::chZero(channel)) {
                return QStringLiteral("ChZero channel ") + ch;
            }
            for (int k = 1; k <= 3; ++k) {
                const QString n = QString::number(k);
                if (address == param::chRange(channel, k)) {
                    return QStringLiteral("ChRange%1 channel %2").arg(n, ch);
                }
                if (address == param::chCoefUp(channel, k)) {
                    return QStringLiteral("ChCoefUp%1 numerator channel %2").arg(n, ch);
                }
                if (address == param::chCoefUp(channel, k) + 5) {
                    return QStringLiteral("ChCoefUp%1 denominator channel %2").arg(n, ch);
                }
                if (address == param::chCoefDown(channel, k)) {
                    return QStringLiteral("ChCoefDown%1 numerator channel %2").arg(n, ch);
                }
                if (address == param::chCoefDown(channel, k) + 5) {
                    return QStringLiteral("ChCoefDown%1 denominator channel %2").arg(n, ch);
                }
            }
            if (address == param::capacityA(channel)) {
                return QStringLiteral("CapacityA channel ") + ch;
            }
            if (address == param::capacityB(channel)) {
                return QStringLiteral("CapacityB channel ") + ch;
            }
        }
    }
    switch (address) {
    case param::CapacityDiv:
        return QStringLiteral("CapacityDiv channel 1");
    case param::LvdtZeroValue:
        return QStringLiteral("LvdtZeroValue");
    case param::FullStrokeNumerator:
        return QStringLiteral("FullStrokeCoef numerator");
    case param::FullStrokeDenominator:
        return QStringLiteral("FullStrokeCoef denominator");
    case param::LoadChannel:
        return QStringLiteral("LoadChannel");
    case param::ExtSource:
        return QStringLiteral("ExtSource (1 encoder, 2 extensometer, 3 large deformation)");
    case param::FormatMarker:
        return QStringLiteral("FormatMarker (601 old format, other new format)");
    case param::LoadcellCount:
        return QStringLiteral("LoadcellCount");
    default:
        return {};
    }
}

// Accepts decimal, a 0x hex or a -0x hex token with a case-insensitive prefix; trailing text or a
// bare prefix gives nullopt. For example, "0x1F" gives 31 and "-0x10" gives -16.
std::optional<qint64> parseNumber(const QString& token)
{
    bool ok = false;
    qint64 value = 0;
    if (token.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        value = token.mid(2).toLongLong(&ok, 16);
    } else if (token.startsWith(QLatin1String("-0x"), Qt::CaseInsensitive)) {
        value = -token.mid(3).toLongLong(&ok, 16);
    } else {
        value = token.toLongLong(&ok, 10);
    }
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// Every address from FirstAddress to LastAddress in steps of AddressStep is present and 0 unless
// set below, so toText lists the full block.
ParameterBlock ParameterBlock::builtIn()
{
    ParameterBlock block;
    for (int address = param::FirstAddress; address <= param::LastAddress;
         address += param::AddressStep) {
        block.words_[address] = 0;
    }
    // Channel 1: a 500 kg cell (500 × 1 / 1); channels 2 and 3 without one.
    block.words_[param::capacityA(1)] = 500;
    block.words_[param::capacityB(1)] = 1;
    block.words_[param::CapacityDiv] = 1;
    // Ranges and calibration ratios of all three channels, up and down:
    // channel 1 1/1, channel 2 3/2 and 2/3, channel 3 5/4 and 4/5.
    struct Calibration {
        qint32 ranges[3];
        qint32 up[2];
        qint32 down[2];
    };
    // One row per channel: three ranges, then the numerator and denominator used for the up and
    // down coefficients of all three ranges.
    const Calibration calibration[3] = {
        {{10000, 20000, 40000}, {1, 1}, {1, 1}},
        {{5000, 10000, 20000}, {3, 2}, {2, 3}},
        {{2000, 4000, 8000}, {5, 4}, {4, 5}},
    };
    for (int channel = 1; channel <= 3; ++channel) {
        const Calibration& c = calibration[channel - 1];
        for (int k = 1; k <= 3; ++k) {
            block.words_[param::chRange(channel, k)] = c.ranges[k - 1];
            block.words_[param::chCoefUp(channel, k)] = c.up[0];
            block.words_[param::chCoefUp(channel, k) + 5] = c.up[1];
            block.words_[param::chCoefDown(channel, k)] = c.down[0];
            block.words_[param::chCoefDown(channel, k) + 5] = c.down[1];
        }
    }
    block.words_[param::FirstAddress + 380] = 1; // small deformation ratio 1/1
    block.words_[param::FirstAddress + 385] = 1;
    block.words_[param::FirstAddress + 450] = 1; // large deformation ratio 1/1
    block.words_[param::FirstAddress + 455] = 1;
    block.words_[param::FirstAddress + 470] = 1;   // motor type
    block.words_[param::FirstAddress + 475] = 500; // top speed, mm/min
    block.words_[param::FirstAddress + 480] = 10;  // screw lead, mm
    block.words_[param::FirstAddress + 485] = 10;  // reduction ratio
    block.words_[param::FullStrokeNumerator] = 1;    // 1 / 1000 mm per count
    block.words_[param::FullStrokeDenominator] = 1000;
    block.words_[param::LoadChannel] = 1;
    block.words_[param::ExtSource] = 1;
    block.words_[param::FormatMarker] = 602;
    block.words_[param::LoadcellCount] = 1;
    return block;
}

// The first bad line stops parsing, and no partial block is returned; the error names that line.
std::optional<ParameterBlock> ParameterBlock::parse(QStringView text, QString* error)
{
    const auto fail = [&](int line, const QString& message) -> std::optional<ParameterBlock> {
        if (error) {
            *error = QStringLiteral("line %1: %2").arg(line).arg(message);
        }
        return std::nullopt;
    };
    static const QRegularExpression separators(QStringLiteral("[\\s=]+"));
    static const QRegularExpression commentStart(QStringLiteral("[#;]"));

    // A parsed block starts empty and holds only the listed addresses; value() reads any other
    // address as 0.
    ParameterBlock block;
    std::map<int, int> lineOf;
    int lineNumber = 0;
    for (const QStringView rawLine : text.split(u'\n')) {
        ++lineNumber;
        QString line = rawLine.toString();
        // '#' or ';' starts a comment that runs to the end of the line; '=' and blanks both
        // separate, so "700 = 1" and "700 1" read alike.
        const qsizetype comment = line.indexOf(commentStart);
        if (comment >= 0) {
            line.truncate(comment);
        }
        const QStringList tokens = line.trimmed().split(separators, Qt::SkipEmptyParts);
        if (tokens.isEmpty()) {
            continue;
        }
        if (tokens.size() != 2) {
            return fail(lineNumber, QStringLiteral("expected an address and a value"));
        }
        const auto address = parseNumber(tokens[0]);
        // Addresses must lie in 0..65535.
        if (!address || *address < 0 || *address > 65535) {
            return fail(lineNumber, QStringLiteral("bad address \"%1\"").arg(tokens[0]));
        }
        const auto value = parseNumber(tokens[1]);
        // Both signed 32-bit and unsigned 32-bit values are accepted; 4294967295 is stored as -1.
        if (!value || *value < -2147483648LL || *value > 4294967295LL) {
            return fail(lineNumber, QStringLiteral("bad value \"%1\"").arg(tokens[1]));
        }
        // Values up to 2^32 - 1 are taken as their 32-bit pattern.
        block.words_[int(*address)] = qint32(quint32(*value));
        // A repeated address overwrites the earlier value, and lineOf keeps the later line for
        // error messages.
        lineOf[int(*address)] = lineNumber;
    }
    // The word kinds are known only once the format marker is read.
    for (const auto& [address, value] : block.words_) {
        // A word that is not binary and has a negative stored value, or one above 65535 such as
        // 70000, is rejected here with the line where it was last set.
        if (!block.isBinaryWord(address) && (value < 0 || value > 65535)) {
            return fail(lineOf[address],
                        QStringLiteral("value %1 does not fit a 16-bit word").arg(value));
        }
    }
    return block;
}

std::optional<ParameterBlock> ParameterBlock::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = file.errorString();
        }
        return std::nullopt;
    }
    QString message;
    // The path goes in front of the parse message, giving "path, line N: message".
    auto block = parse(QString::fromUtf8(file.readAll()), &message);
    if (!block && error) {
        *error = path + QStringLiteral(", ") + message;
    }
    return block;
}

QString ParameterBlock::toText() const
{
    QString text = QStringLiteral(
        "# Controller parameter block: \"address value\" a line.\n"
        "# With a FormatMarker other than 601 the words of the three load-channel\n"
        "# blocks (350..705) travel as 32-bit binary, the other words as four\n"
        "# hex digits (0..65535).\n");
    // std::map iterates in ascending address order, so the text is sorted by address whatever the
    // input order; values are written as signed decimal, which parse reads back.
    for (const auto& [address, value] : words_) {
        text += QString::number(address) + QLatin1Char(' ') + QString::number(value);
        const QString name = wordName(address);
        if (!name.isEmpty()) {
            text += QStringLiteral("  # ") + name;
        }
        text += QLatin1Char('\n');
    }
    return text;
}

qint32 ParameterBlock::value(int address) const
{
    // An address that is absent reads as 0.
    const auto it = words_.find(address);
    return it == words_.end() ? 0 : it->second;
}

void ParameterBlock::setValue(int address, qint32 value)
{
    // Words that are not binary keep only their low 16 bits; for example, 70000 is stored as 4464.
    words_[address] = isBinaryWord(address) ? value : (value & 0xFFFF);
}

// True for every AddressStep-th address from ChannelBlocksFirst to ChannelBlocksLast inclusive.
bool ParameterBlock::isChannelBlockWord(int address)
{
    return address >= param::ChannelBlocksFirst && address <= param::ChannelBlocksLast
           && (address - param::ChannelBlocksFirst) % param::AddressStep == 0;
}

QByteArray ParameterBlock::wireWord(int address) const
{
    const qint32 v = value(address);
    if (isBinaryWord(address)) {
        // Least significant byte first: 0x01020304 goes out as the bytes 04 03 02 01.
        const auto u = quint32(v);
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i) {
            bytes[i] = char((u >> (8 * i)) & 0xFF);
        }
        return bytes;
    }
    // Other words go out through device::hexRule on their low 16 bits.
    return device::hexRule(v & 0xFFFF);
}

double ParameterBlock::capacityKg(int channel) const
{
    if (channel < 1 || channel > 3) {
        return 0;
    }
    // Channel 1 is A × B / CapacityDiv, and channels 2 and 3 are A × B; a channel outside 1..3 or
    // a zero divisor gives 0. The built-in block gives 500 × 1 / 1 = 500 for channel 1.
    const double product = double(value(param::capacityA(channel)))
                           * double(value(param::capacityB(channel)));
    if (channel != 1) {
        return product;
    }
    const qint32 divisor = value(param::CapacityDiv);
    return divisor == 0 ? 0 : product / divisor;
}

double ParameterBlock::fullStrokeCoef() const
{
    const qint32 denominator = value(param::FullStrokeDenominator);
    // A zero denominator gives 0; the built-in 1 / 1000 gives 0.001.
    return denominator == 0 ? 0 : double(value(param::FullStrokeNumerator)) / denominator;
}

} // namespace strevant::ctrlsim
