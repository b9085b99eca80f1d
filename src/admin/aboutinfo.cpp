/*
 * Forms the about box's texts: the version suffix from the three version constants, and the host
 * name and system description from QSysInfo.
 */
#include "admin/aboutinfo.h"

#include <QSysInfo>

namespace strevant::admin {

QString versionSuffix()
{
    return QStringLiteral(" V%1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision);
}

QString computerName()
{
    return QSysInfo::machineHostName();
}

QString systemDescription()
{
    return QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() + QLatin1Char(' ') +
           QSysInfo::kernelVersion() + QLatin1Char(')');
}

} // namespace strevant::admin
