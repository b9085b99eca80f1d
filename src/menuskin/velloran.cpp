/*
 * Returns the library name and version constants as QStrings.
 */
#include "menuskin/velloran.h"

namespace velloran {

QString libraryName()
{
    return QString::fromLatin1(LibraryName);
}

QString libraryVersion()
{
    return QString::fromLatin1(LibraryVersion);
}

} // namespace velloran
