#pragma once

// The save of a test wired as the program wires it: the save command, the
// result storage of the evaluation and an encrypted database, with stand-ins
// for the windows and scripted prompts. Used by the tests of whole saves and
// by the save loop that the crash test kills.

#include "core/alarm.h"
#include "core/appstate.h"
#include "core/dbconnection.h"
#include "core/language.h"
#include "core/mainwindowport.h"
#include "core/modulesub.h"
#include "device/devicestate.h"
#include "platform/programfolder.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "records/curvefile.h"
#include "records/recordsport.h"
#include "records/savetest.h"
#include "results/curveresults.h"
#include "results/resultlist.h"
#include "results/resultstorage.h"

#include <QDateTime>
#include <QString>

#include <span>
#include <vector>

namespace strevant::test {

// The catalogue rows the shipped database selects in every language.
inline constexpr int SelectedResults = 9;

// The save's result storage: SaveTextinfo of the evaluation.
class StorageLink : public records::TestResultStorage {
public:
    explicit StorageLink(results::ResultStorage& storage) : storage_(storage) {}
    void SaveTextinfo(float averpr, float breakpr) override { storage_.SaveTextinfo(averpr, breakpr); }

private:
    results::ResultStorage& storage_;
};

class SavingProgram {
public:
    // The program folder root holds DataBase.dat, opened with the key; the
    // English language file comes from the resources folder.
    SavingProgram(const QString& root, const QString& key, const QString& resources)
        : program(root), settings(root + QStringLiteral("/Strevant.ini"))
    {
        language.LangIndex = 2;
        language.LangFilePath = resources + QStringLiteral("/lngEN.ini");
        alarmState.AlarmAutoShow = false;
        specimen.GaugeLength = 50;
        specimen.SectionArea = 20;
        specimen.SpecimenWidth = 10;
        specimen.SpecimenThick = 2;
        units.ForceUnitFactor = 1;
        batch.CurrentBatchNo = QStringLiteral("B-1");
        db.open(root + QStringLiteral("/DataBase.dat"), key);
    }

    // A finished run of n samples, stored as the live writer keeps them (the
    // array grows in blocks of 1000): the force rises, the last sample drops.
    void run(int n)
    {
        store.Samples.assign(std::size_t((n / 1000 + 1) * 1000), device::SampleRecord{});
        for (int i = 0; i < n; ++i) {
            store.Samples[std::size_t(i)] = {i * 0.5 + (i % 3) * 0.03125, i * 0.01, -i * 0.001, i * 0.1};
        }
        store.Samples[std::size_t(n - 1)].Force = 1;
        store.SampleCount = n;
        store.MaxForce = store.Samples[std::size_t(n - 2)].Force;
        DataSaved = false;
    }

    // The curve file bytes that saving run(n) must leave: records 0 .. n - 3
    // (the break sample is n - 2).
    static QByteArray savedBytes(int n)
    {
        std::vector<device::SampleRecord> records;
        for (int i = 0; i < n - 2; ++i) {
            records.push_back({i * 0.5 + (i % 3) * 0.03125, i * 0.01, -i * 0.001, i * 0.1});
        }
        return records::curveFileBytes(records);
    }

    platform::ProgramFolder program;
    core::LanguageState language;
    platform::ScriptedPrompts prompts;
    core::ModuleSub sub{program, language, prompts};
    platform::SettingsStore settings;
    core::AlarmState alarmState;
    core::MainWindowStandIn mainWindow;
    core::AlarmCentre alarms{alarmState, sub, settings, program, mainWindow, prompts};
    core::DbConnection db;
    device::RunState runState;
    device::SampleStore store;
    core::SpecimenState specimen;
    device::DeviceSettings deviceSettings;
    core::UnitState units;
    results::CurveResults curve{store, specimen, deviceSettings, prompts};
    core::BatchState batch;
    records::TestFileState files;
    bool DataSaved = false;
    results::ResultWindowStandIn resultWindow;
    results::ResultListStandIn list;
    results::ResultStorage storage{results::ResultContext{db, sub, prompts, language, alarms},
                                   results::ResultSources{store, specimen, deviceSettings, batch, units,
                                                          files.SaveStampList},
                                   resultWindow, list};
    StorageLink link{storage};
    records::RecordsWindowStandIn window;
    QDateTime now{QDate(2024, 3, 5), QTime(14, 7, 9)};
    records::SaveTest save{records::SaveBindings{program, sub, prompts, alarms, runState, store, curve, batch, files,
                                                 DataSaved, link, window, [this] { return now; }}};
};

} // namespace strevant::test
