#pragma once

#include "core/appstate.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace strevant::platform {
class Prompts;
}

namespace strevant::core {

class DbConnection;
class MainWindowPort;
class ModuleSub;

// The specimen and test-standard lookups (the program's module "DataBase").
class Lookups {
public:
    Lookups(DbConnection& connection, const ModuleSub& sub, platform::Prompts& prompts, SpecimenState& specimen,
            MainWindowPort& mainWindow);

    // Loads the StuffData row of the specimen into SpecimenState and shows it
    // in labMaterNo ("12－steel") and labGB. Without a row only the number is
    // shown. A column that cannot be read or converted leaves its value as it
    // was; the failure is reported at the end under "ReadStuffInfo".
    void ReadStuffInfo(qint32 stuffId);

    // The TestGB of the TestData row saved under the stamp; "" when there is
    // none. A failed query shows "system"/"DataErr " and then the error number.
    QString Qovstardand(const QString& saveStamp);

    // The value at a 0-based column position of the Stabdard row of that name
    // (3 stType, 7 stRunsp); a null QVariant when there is no such row or
    // position. A failed query shows "system"/"DataErr ".
    QVariant AddData(const QString& standardName, qint16 position);

private:
    void showDataError() const;

    DbConnection& db_;
    const ModuleSub& sub_;
    platform::Prompts& prompts_;
    SpecimenState& specimen_;
    MainWindowPort& mainWindow_;
};

} // namespace strevant::core
