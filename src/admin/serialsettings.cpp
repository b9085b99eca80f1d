/*
 * Reads and writes the five serial keys of section CommSet, and lists the system's serial ports by
 * number. Reading goes through the loaded module parameters. Writing goes straight to
 * ParamInfo.ini in the program folder, one key at a time.
 */
#include "admin/serialsettings.h"

#include "core/modulesub.h"
#include "platform/commport.h"
#include "platform/profile.h"
#include "platform/programfolder.h"

namespace strevant::admin {

namespace {
const QString Section = QStringLiteral("CommSet");
}

std::optional<QStringList> systemPorts()
{
    const QStringList devices = platform::CommPort::systemPortMap();
    QStringList ports;
    // Entry i of the device map becomes port COM(i+1), and empty entries are skipped, so a map of
    // "", "x", "" yields only COM2. This function never returns nullopt.
    for (int i = 0; i < devices.size(); ++i) {
        if (!devices[i].isEmpty()) {
            ports << QStringLiteral("COM%1").arg(i + 1);
        }
    }
    return ports;
}

CommSettings readCommSettings(const core::ModuleSub& params)
{
    const auto read = [&](const char* key) { return params.loadParStr(Section, QString::fromLatin1(key)); };
    return CommSettings{read("COM"), read("Frequency"), read("Check"), read("StopBit"), read("DataBit")};
}

bool writeCommSettings(const platform::ProgramFolder& folder, const CommSettings& settings)
{
    const QString file = folder.path(QStringLiteral("ParamInfo.ini"));
    bool written = true;
    const auto write = [&](const char* key, const QString& value) {
        // The write call is evaluated before "&& written", so every key is still written after an
        // earlier failure, and any one failed key makes the result false.
        written = platform::writePrivateProfileString(Section, QString::fromLatin1(key), value, file) != 0 && written;
    };
    write("COM", settings.COM);
    write("Frequency", settings.Frequency);
    write("Check", settings.Check);
    write("StopBit", settings.StopBit);
    write("DataBit", settings.DataBit);
    return written;
}

} // namespace strevant::admin
