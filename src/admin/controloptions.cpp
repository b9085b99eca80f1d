/*
 * Keeps three control options in step between DeviceSettings and [MoveLen] of ParamInfo.ini. Each
 * setter first checks that the file exists and returns NoFile without changing anything if it does
 * not. It then changes the variable and writes its decimal text.
 */
#include "admin/controloptions.h"

#include "device/devicestate.h"
#include "platform/profile.h"
#include "platform/programfolder.h"

#include <QFileInfo>

namespace strevant::admin {

namespace {
const QString FileName = QStringLiteral("ParamInfo.ini");
const QString Section = QStringLiteral("MoveLen");
} // namespace

ControlOptions::ControlOptions(device::DeviceSettings& settings, const platform::ProgramFolder& folder,
                               std::function<void()> applyDebugFrame)
    : settings_(settings), folder_(folder), applyDebugFrame_(std::move(applyDebugFrame))
{
}

bool ControlOptions::fileExists() const
{
    return QFileInfo(folder_.path(FileName)).isFile();
}

bool ControlOptions::write(const QString& key, qint16 value) const
{
    // A non-zero result from writePrivateProfileString is taken as success.
    return platform::writePrivateProfileString(Section, key, QString::number(value), folder_.path(FileName)) != 0;
}

ControlOptions::Result ControlOptions::setYieldMethod(qint16 method)
{
    if (!fileExists()) {
        return Result::NoFile;
    }
    // The variable changes before the write, so WriteFailed still leaves the new method in effect.
    settings_.YieldMethod = method;
    return write(QStringLiteral("YieldType"), method) ? Result::Written : Result::WriteFailed;
}

ControlOptions::Result ControlOptions::setDebug(bool on)
{
    if (!fileExists()) {
        return Result::NoFile;
    }
    settings_.Qovdebug = on ? 1 : 0;
    const bool written = write(QStringLiteral("Qovdebug"), settings_.Qovdebug);
    // The frame is updated even when the write failed, because the variable has changed either
    // way.
    if (applyDebugFrame_) {
        applyDebugFrame_();
    }
    return written ? Result::Written : Result::WriteFailed;
}

ControlOptions::Result ControlOptions::setAskBreakLength(bool ask)
{
    if (!fileExists()) {
        return Result::NoFile;
    }
    settings_.AskBreakLength = ask ? 1 : 0;
    return write(QStringLiteral("InputArea"), settings_.AskBreakLength) ? Result::Written : Result::WriteFailed;
}

} // namespace strevant::admin
