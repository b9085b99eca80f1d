/*
 * Maps classic run-time error numbers to their descriptions and builds VbError values and
 * VbException objects from them. vbErrorDescription looks a number up in a fixed table and falls
 * back to a generic text, vbError pairs a number with that description, and every VbException
 * constructor ends in the one taking a VbError. That constructor also prepares the what() text
 * once, so the returned pointer stays valid as long as the exception does.
 */
#include "platform/vberrors.h"

#include <QHash>

namespace strevant::platform {

QString vbErrorDescription(int number)
{
    // Built once, on the first call, as a function-local static, which the language initialises
    // only once even across threads; the entries are Latin-1 literals turned into a QString on
    // each lookup.
    static const QHash<int, const char*> table = {
        {3, "Return without GoSub"},
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {9, "Subscript out of range"},
        {10, "This array is fixed or temporarily locked"},
        {11, "Division by zero"},
        {13, "Type mismatch"},
        {14, "Out of string space"},
        {28, "Out of stack space"},
        {35, "Sub or Function not defined"},
        {48, "Error in loading DLL"},
        {51, "Internal error"},
        {52, "Bad file name or number"},
        {53, "File not found"},
        {54, "Bad file mode"},
        {55, "File already open"},
        {57, "Device I/O error"},
        {58, "File already exists"},
        {61, "Disk full"},
        {62, "Input past end of file"},
        {63, "Bad record number"},
        {67, "Too many files"},
        {68, "Device unavailable"},
        {70, "Permission denied"},
        {71, "Disk not ready"},
        {74, "Can't rename with different drive"},
        {75, "Path/File access error"},
        {76, "Path not found"},
        {91, "Object variable or With block variable not set"},
        {92, "For loop not initialized"},
        {93, "Invalid pattern string"},
        {94, "Invalid use of Null"},
        {380, "Invalid property value"},
        {381, "Invalid property array index"},
        {424, "Object required"},
        {438, "Object doesn't support this property or method"},
        {440, "Automation error"},
        {481, "Invalid picture"},
        {482, "Printer error"},
        {8002, "Invalid port number"},
        {8005, "Port already open"},
        {8012, "The device is not open"},
        {8015, "Could not set comm state"},
        {8018, "Operation valid only when the port is open"},
    };
    const auto it = table.constFind(number);
    if (it != table.constEnd()) {
        return QString::fromLatin1(it.value());
    }
    // Any number missing from the table gets this text, including 0 and negative numbers such as
    // the database error number, which callers instead give their own description through the
    // two-argument constructor.
    return QStringLiteral("Application-defined or object-defined error");
}

VbError vbError(int number)
{
    return VbError{number, vbErrorDescription(number)};
}

VbException::VbException(VbError error) : error_(std::move(error))
{
    // Formats as "(13) Type mismatch" and keeps the UTF-8 bytes in a member, so what() can return
    // a pointer into them without building anything.
    what_ = QStringLiteral("(%1) %2").arg(error_.number).arg(error_.description).toUtf8();
}

// Delegates through vbError, so the table supplies the description; VbException(6) carries
// "Overflow".
VbException::VbException(int number) : VbException(vbError(number)) {}

VbException::VbException(int number, QString description)
    : VbException(VbError{number, std::move(description)})
{
}

const char* VbException::what() const noexcept
{
    return what_.constData();
}

} // namespace strevant::platform
