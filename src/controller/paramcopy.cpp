/*
 * Copies the editor's form to and from ParamInfo.ini in the program folder through private profile
 * strings. qovWritePara stores the machine keys and each load cell's maximum force and
 * coefficient, and qovReadPara loads them back with fallbacks. Command6_Click derives one
 * coefficient per segment from the load-cell table and writes them for the chosen load cell. Each
 * Simulate section holds one segment, numbered SegmentCount per load cell. A write stops at the
 * first key that fails and raises PathFileAccessError in the scope, and a full write shows Ctr38.
 */
#include "controller/paramcopy.h"

#include "controller/hardwareform.h"
#include "core/modulesub.h"
#include "platform/deferrederror.h"
#include "platform/profile.h"
#include "platform/programfolder.h"
#include "platform/programname.h"
#include "platform/prompts.h"
#include "platform/vb.h"
#include "platform/vberrors.h"

#include <QStringList>

#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace strevant::controller {

namespace {

namespace vb = platform::vb;

// One profile entry: section, key and the text to write.
struct Key {
    QString section;
    QString key;
    QString value;
};

// A box's text as it is stored: without surrounding blanks, in lower case.
QString stored(const QString& text)
{
    // For example, "  1.5E3 " is stored as "1.5e3".
    return text.trimmed().toLower();
}

QString sensorSection(int loadCell)
{
    // Load cell 0, 1 or 2 maps to Sensorsetting0, 1 or 2.
    return QStringLiteral("Sensorsetting%1").arg(loadCell);
}

QString simulateSection(int number)
{
    // The section number is SegmentCount × load cell + segment.
    return QStringLiteral("Simulate%1").arg(number);
}


// Writes the keys in order; false after the first write that fails, which is
// then pending in err.
bool writeAll(const std::vector<Key>& keys, const QString& file, platform::ErrorScope& err)
{
    for (const Key& k : keys) {
        // A return of 0 means the write failed. The keys written before it stay in the file.
        if (platform::writePrivateProfileString(k.section, k.key, k.value, file) == 0) {
            err.raise(platform::vberr::PathFileAccessError);
            return false;
        }
    }
    return true;
}

} // namespace

ParamCopy::ParamCopy(HardwareForm& form, const platform::ProgramFolder& folder, const core::ModuleSub& texts,
                     platform::Prompts& prompts)
    : form_(form), folder_(folder), texts_(texts), prompts_(prompts)
{
}

QString ParamCopy::filePath() const
{
    return folder_.path(QStringLiteral("ParamInfo.ini"));
}

void ParamCopy::showText(const QString& key) const
{
    prompts_.message(texts_.loadStr(QStringLiteral("Hareware"), key), platform::MsgIcon::None,
                     QString(platform::ProgramName));
}

qint32 ParamCopy::qovWritePara()
{
    platform::ErrorScope err(prompts_, QStringLiteral("qovWritePara"));
    const auto box = [this](const char* name) { return stored(form_.text(QString::fromLatin1(name))); };
    const QString moveLen = QStringLiteral("MoveLen");
    const QString ctl = QStringLiteral("CtlFrequence");
    std::vector<Key> keys{
        {moveLen, QStringLiteral("MlScale"), box("Text7")},
        {moveLen, QStringLiteral("MlScaleBig"), box("Text9")},
        {moveLen, QStringLiteral("LvdtScale"), box("Text8")},
        {moveLen, QStringLiteral("guage"), box("Text18")},
        {ctl, QStringLiteral("MachineType"), QString::number(form_.listIndex(QStringLiteral("ComMachine")))},
        {ctl, QStringLiteral("MaxSpeed"), box("Text11")},
        {ctl, QStringLiteral("ScrewLen"), box("Text10")},
        {ctl, QStringLiteral("SpeedRate"), box("Text12")},
        // A number written with room for its sign.
        {ctl, QStringLiteral("First"), QStringLiteral(" 1")},
        {QStringLiteral("SensorNum"), QStringLiteral("Number"), box("Text14")},
        {sensorSection(0), QStringLiteral("Maxpower"), box("Text1")},
        {sensorSection(1), QStringLiteral("Maxpower"), box("Text3")},
        {sensorSection(2), QStringLiteral("Maxpower"), box("Text5")},
    };
    // One coefficient box per load cell, into all six of its segments.
    const std::array<const char*, 3> coefficientBoxes{"Text2", "Text4", "Text6"};
    // s / SegmentCount picks the load cell's box. Each segment of the first load cell takes Text2,
    // and the first segment of the second takes Text4.
    for (int s = 0; s < 3 * SegmentCount; ++s) {
        keys.push_back({simulateSection(s), QStringLiteral("KVaule"), box(coefficientBoxes[std::size_t(s / SegmentCount)])});
    }
    if (writeAll(keys, filePath(), err)) {
        showText(QStringLiteral("Ctr38"));
    }
    // Returns 1 whether or not the keys were written.
    return 1;
}

qint32 ParamCopy::qovReadPara()
{
    platform::ErrorScope err(prompts_, QStringLiteral("qovReadPara"));
    const QString file = filePath();
    const auto read = [&](const QString& section, const char* key, const char* fallback) {
        // The read allows LoadedLength characters plus one.
        return platform::getPrivateProfileString(section, QString::fromLatin1(key), QString::fromLatin1(fallback),
                                                 LoadedLength + 1, file);
    };
    const auto load = [&](const char* box, const QString& section, const char* key, const char* fallback) {
        form_.setText(QString::fromLatin1(box), read(section, key, fallback));
    };
    const QString moveLen = QStringLiteral("MoveLen");
    const QString ctl = QStringLiteral("CtlFrequence");
    const QString sensorNum = QStringLiteral("SensorNum");
    load("Text1", sensorSection(0), "Maxpower", "0");
    load("Text3", sensorSection(1), "Maxpower", "0");
    load("Text5", sensorSection(2), "Maxpower", "0");
    // Only the first segment of each load cell's block is read, which is the segment qovWritePara
    // fills with the same value as the rest.
    load("Text2", simulateSection(0), "KVaule", "1");
    load("Text4", simulateSection(SegmentCount), "KVaule", "1");
    load("Text6", simulateSection(2 * SegmentCount), "KVaule", "1");
    load("Text7", moveLen, "MlScale", "0");
    load("Text9", moveLen, "MlScaleBig", "0");
    load("Text8", moveLen, "LvdtScale", "0");
    load("Text11", ctl, "MaxSpeed", "0");
    load("Text10", ctl, "ScrewLen", "0");
    load("Text12", ctl, "SpeedRate", "0");
    load("Text14", sensorNum, "Number", "0");
    load("Text18", sensorNum, "GuageNo", "0");

    // MachineType: 0 to 2 choose that item, other numbers leave the combo.
    double type = -1;
    // If Val throws, type stays -1 and the combo keeps its choice.
    err.attempt([&] { type = vb::Val(read(ctl, "MachineType", "0")); });
    // For example, 0.5 becomes 0, 1.5 becomes 2, and 2.6 becomes 3, which leaves the combo
    // unchanged.
    const double index = std::nearbyint(type); // halves to even
    if (index == 0 || index == 1 || index == 2) {
        form_.setListIndex(QStringLiteral("ComMachine"), int(index));
    }
    return 1;
}

void ParamCopy::Command6_Click()
{
    platform::ErrorScope err(prompts_, QStringLiteral("Command6_Click"));
    // A combo with nothing chosen gives -1, which fails the range test below.
    const int loadCell = form_.listIndex(QStringLiteral("ComLoadcell"));
    const auto number = [this](int box) { return vb::TryCDbl(form_.text(QStringLiteral("Text%1").arg(box))); };

    // Everything is checked before the first key is written.
    std::vector<Key> segments;
    bool valid = loadCell >= 0 && loadCell <= 2;
    const std::optional<double> base = number(24);
    valid = valid && base.has_value();
    for (int k = 1; valid && k <= SegmentCount; ++k) {
        // Segment k takes its force from Text(23+2k) and its reading from Text(24+2k), so k = 1
        // uses Text25 and Text26. Text24 is the base reading.
        const std::optional<double> force = number(23 + 2 * k);
        const std::optional<double> reading = number(24 + 2 * k);
        if (!force || !reading) {
            valid = false;
            break;
        }
        // A zero or non-finite distance from the base rejects the whole table.
        const double span = std::fabs(*reading - *base);
        if (span == 0 || !std::isfinite(span)) {
            valid = false;
            break;
        }
        // For example, force 1000 with base 100 and reading 600 gives span 500 and coefficient 2,
        // written as "2.0000000000".
        const double coefficient = *force / span;
        if (!std::isfinite(coefficient)) {
            valid = false;
            break;
        }
        // For load cell 1 and k = 1 this is section SegmentCount, the first segment of that load
        // cell's block.
        const QString section = simulateSection(SegmentCount * loadCell + k - 1);
        QString coefficientText;
        QString spanText;
        valid = err.attempt([&] {
            coefficientText = vb::Format(coefficient, QStringLiteral("#0.0000000000"));
            spanText = stored(vb::CStr(span));
        });
        if (!valid) {
            // The formatting error is cleared, so the user sees Ctr81 rather than that error.
            err.clear();
            break;
        }
        segments.push_back({section, QStringLiteral("KVaule"), coefficientText});
        segments.push_back({section, QStringLiteral("StrVaule"), spanText});
    }
    // An invalid table writes nothing at all.
    if (!valid) {
        showText(QStringLiteral("Ctr81"));
        return;
    }

    // The keys go in this order: Maxpower from Text37, then BVaule from Text24 in every segment,
    // then each segment's KVaule and StrVaule pair.
    std::vector<Key> keys{{sensorSection(loadCell), QStringLiteral("Maxpower"), stored(form_.text(QStringLiteral("Text37")))}};
    for (int s = 0; s < SegmentCount; ++s) {
        keys.push_back({simulateSection(SegmentCount * loadCell + s), QStringLiteral("BVaule"),
                        stored(form_.text(QStringLiteral("Text24")))});
    }
    keys.insert(keys.end(), segments.begin(), segments.end());
    if (writeAll(keys, filePath(), err)) {
        showText(QStringLiteral("Ctr38"));
    }
}

} // namespace strevant::controller
