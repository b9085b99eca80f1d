#pragma once

#include <QString>

#include <exception>

namespace strevant::platform {

// A run-time failure as the program reports it: a number and a description.
struct VbError {
    int number = 0;
    QString description;

    bool isSet() const { return number != 0; }
};

// Error numbers of the classic run-time, used by the helpers that raise them.
namespace vberr {
inline constexpr int ReturnWithoutGoSub = 3;
inline constexpr int InvalidProcedureCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int OutOfMemory = 7;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int DivisionByZero = 11;
inline constexpr int TypeMismatch = 13;
inline constexpr int BadFileNameOrNumber = 52;
inline constexpr int FileNotFound = 53;
inline constexpr int BadFileMode = 54;
inline constexpr int FileAlreadyOpen = 55;
inline constexpr int DeviceIoError = 57;
inline constexpr int FileAlreadyExists = 58;
inline constexpr int DiskFull = 61;
inline constexpr int InputPastEndOfFile = 62;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;
inline constexpr int ObjectVariableNotSet = 91;
inline constexpr int InvalidPropertyValue = 380;
inline constexpr int ObjectRequired = 424;
inline constexpr int AutomationError = 440;
// Errors of the database layer are reported under this number, with the
// engine's own text as description.
inline constexpr int DatabaseError = -2147467259;
} // namespace vberr

// The description the classic run-time gives for an error number; a generic
// text for numbers outside the table.
QString vbErrorDescription(int number);

// Makes a VbError with the table's description.
VbError vbError(int number);

// Thrown by helpers that fail the way a run-time statement fails; caught by
// ErrorScope::attempt and turned into a pending error.
class VbException : public std::exception {
public:
    explicit VbException(VbError error);
    explicit VbException(int number);
    VbException(int number, QString description);

    const VbError& error() const noexcept { return error_; }
    const char* what() const noexcept override;

private:
    VbError error_;
    QByteArray what_;
};

} // namespace strevant::platform
