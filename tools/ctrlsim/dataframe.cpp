/*
 * Builds and decodes the byte forms used on the line: numeric readings are rounded into
 * fixed-width, right-aligned text fields, and three such fields between a head byte and a state
 * byte make a data frame. escapeBytes and unescapeBytes turn raw frame bytes into printable
 * one-line text and back.
 */
#include "ctrlsim/dataframe.h"

#include <cmath>

namespace strevant::ctrlsim {

QByteArray formatField(double value, int maxDecimals)
{
    // NaN and infinities are sent as zero.
    if (!std::isfinite(value)) {
        value = 0;
    }
    // Decimals drop one at a time until the text fits, e.g. with three decimals allowed, 123.4567
    // tries "123.457", then "123.46" and so on; the first that fits FieldWidth is used.
    for (int decimals = qMax(0, maxDecimals); decimals >= 0; --decimals) {
        const double scale = std::pow(10.0, decimals);
        double rounded = std::round(value * scale) / scale;
        // A small negative value rounding to zero would otherwise print as "-0.0...".
        if (rounded == 0) {
            rounded = 0; // no "-0.000"
        }
        const QByteArray text = QByteArray::number(rounded, 'f', decimals);
        if (text.size() <= FieldWidth) {
            return rawField(text);
        }
    }
    // Values too large even with no decimals saturate to these fixed texts.
    return value < 0 ? QByteArray("-999999") : QByteArray("9999999");
}

QByteArray rawField(QByteArrayView text)
{
    // Text that is too long keeps its leftmost characters; shorter text is padded with spaces on
    // the left.
    QByteArray field = text.first(qMin<qsizetype>(text.size(), FieldWidth)).toByteArray();
    if (field.size() < FieldWidth) {
        field.prepend(QByteArray(FieldWidth - field.size(), ' '));
    }
    return field;
}

QByteArray dataFrameFromFields(QByteArrayView load, QByteArrayView displacement,
                               QByteArrayView extension, quint8 state)
{
    QByteArray frame;
    frame.reserve(DataFrameSize);
    // Layout: head byte, load, displacement and extension fields, then the state byte.
    frame.append(char(FrameHead));
    frame.append(rawField(load));
    frame.append(rawField(displacement));
    frame.append(rawField(extension));
    frame.append(char(state));
    return frame;
}

QByteArray dataFrame(const Readings& readings, quint8 state)
{
    return dataFrameFromFields(formatField(readings.loadKgf), formatField(readings.displacementMm),
                               formatField(readings.extension), state);
}

QString escapeBytes(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // The escapes are reversible through unescapeBytes.
        switch (c) {
        case '\\':
            text += QLatin1String("\\\\");
            break;
        case '\r':
            text += QLatin1String("\\r");
            break;
        case '\n':
            text += QLatin1String("\\n");
            break;
        case '\t':
            text += QLatin1String("\\t");
            break;
        default:
            if (u >= 0x20 && u < 0x7F) {
                text += QLatin1Char(c);
            } else {
                // Other bytes become two uppercase hex digits, e.g. byte 7 gives "\x07".
                text += QLatin1String("\\x")
                        + QString::number(u, 16).toUpper().rightJustified(2, QLatin1Char('0'));
            }
        }
    }
    return text;
}

QByteArray unescapeBytes(QStringView text)
{
    QByteArray out;
    const auto hexDigit = [](QChar c) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9') {
            return int(u - '0');
        }
        if (u >= 'a' && u <= 'f') {
            return int(u - 'a' + 10);
        }
        if (u >= 'A' && u <= 'F') {
            return int(u - 'A' + 10);
        }
        return -1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A lone trailing backslash is kept as it is; other characters are added as their UTF-8
        // bytes.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            // Characters beyond Latin-1 go out as UTF-8.
            out.append(QString(c).toUtf8());
            continue;
        }
        const QChar e = text[++i];
        switch (e.unicode()) {
        case 'r':
            out.append('\r');
            break;
        case 'n':
            out.append('\n');
            break;
        case 't':
            out.append('\t');
            break;
        case '0':
            out.append('\0');
            break;
        case 'x': {
            int value = 0;
            int digits = 0;
            // At most two hex digits are read, so "\x414" yields the byte 0x41 followed by "4".
            while (digits < 2 && i + 1 < text.size() && hexDigit(text[i + 1]) >= 0) {
                value = value * 16 + hexDigit(text[++i]);
                ++digits;
            }
            // "\x" with no hex digit after it yields a plain "x".
            if (digits == 0) {
                out.append('x');
            } else {
                out.append(char(value));
            }
            break;
        }
        // Any other escaped character stands for itself, so "\\" gives a single backslash.
        default:
            out.append(QString(e).toUtf8());
        }
    }
    return out;
}

} // namespace strevant::ctrlsim
