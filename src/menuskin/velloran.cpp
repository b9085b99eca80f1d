#include "menuskin/velloran.h"

namespace velloran {

QString libraryName()
{
    return QStringLiteral("OrvaneKit");
}

QString libraryVersion()
{
    return QStringLiteral("1.0");
}

} // namespace velloran
