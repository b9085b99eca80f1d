#pragma once

#include "core/appstate.h"
#include "platform/programfolder.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace strevant::platform {
class Prompts;
class SettingsStore;
} // namespace strevant::platform

namespace strevant::core {

class DbConnection;

// Where the database key lives: a setting, never shown and never logged.
inline constexpr const char* DbPasswordSection = "SysConfig";
inline constexpr const char* DbPasswordKey = "DbPassword";
inline constexpr const char* DbPasswordDefault = "marblepan:zut";

// The key of DataBase.dat: "SysConfig"/"DbPassword", the default when absent.
QString databasePassword(const platform::SettingsStore& settings);

// The program's database connection: opening and closing DataBase.dat in the
// program folder, compacting it, and the operation journal OperRec.
class ModuData {
public:
    using Clock = std::function<QDateTime()>;

    static constexpr const char* DatabaseFileName = "DataBase.dat";
    static constexpr const char* WorkFileName = "data\\TempDB.mdb";

    // clock gives the journal's time; the local time when empty.
    ModuData(DbConnection& connection, const platform::ProgramFolder& folder,
             const platform::SettingsStore& settings, platform::Prompts& prompts,
             const UserSession& user, Clock clock = {});

    // Opens DataBase.dat with the hourglass pointer shown. False without a
    // message when the file is missing; false after the "ConnectDB" error box
    // when it cannot be opened (wrong key, damaged file).
    bool ConnectDB();

    // Closes the connection; false after the "ConnectDB" error box when it was
    // not open.
    bool DisconnectDB();

    // Rewrites the named database file (relative to the program folder)
    // through the work file data\TempDB.mdb and reopens the connection. True
    // when the file was replaced by its compacted copy and reopened; on any
    // failure the original file stays in place, the connection is reopened on
    // it and the result is false. A file this process may not write is not
    // replaced (error 75, as a failed delete); a replaced file keeps its mode.
    bool CompactJetDatabase(const QString& fileName);

    // Appends one journal row for the current user and time, unless the joined
    // text of type and affair equals the one of the previous call.
    void InOperateRec(const QString& affairtype, const QString& affair);
    // The same row also when it equals the previous one: for lines that must
    // leave a trace each time (a journal deletion).
    void InOperateRecAlways(const QString& affairtype, const QString& affair);

    const QString& LastOperKey() const { return LastOperKey_; }

private:
    void compactInto(const QString& source, const QString& target, const QString& key) const;
    void replaceWith(const QString& compacted, const QString& target, const QString& key) const;

    DbConnection& db_;
    platform::ProgramFolder folder_;
    const platform::SettingsStore& settings_;
    platform::Prompts& prompts_;
    const UserSession& user_;
    Clock clock_;
    QString LastOperKey_;
};

} // namespace strevant::core
