#include "records/savetest.h"

#include "core/alarm.h"
#include "core/appstate.h"
#include "core/modulesub.h"
#include "device/devicestate.h"
#include "platform/deferrederror.h"
#include "platform/programfolder.h"
#include "platform/vb.h"
#include "platform/vberrors.h"
#include "records/curvefile.h"
#include "results/curveresults.h"

#include <QDir>
#include <QFile>
#include <QScopedValueRollback>

#include <limits>
#include <span>

namespace strevant::records {

namespace vb = platform::vb;
namespace vberr = platform::vberr;

namespace {
constexpr qint16 NotEnoughSamplesKind = 2;
}

SaveTest::SaveTest(SaveBindings bindings) : b_(std::move(bindings))
{
    if (!b_.clock) {
        b_.clock = [] { return QDateTime::currentDateTime(); };
    }
}

QString SaveTest::SaveStamp(const QDateTime& now)
{
    return vb::Format(now, QStringLiteral("yyyymmddhhmmss"));
}

void SaveTest::menuFileSave_Click()
{
    if (b_.run.TestRunning || saving_) {
        return;
    }
    if (b_.store.SampleCount < 3) {
        b_.alarms.raiseAlarm(b_.sub.loadStr(QStringLiteral("Main"), QStringLiteral("Ctr86")), NotEnoughSamplesKind);
        return;
    }
    if (b_.DataSaved) {
        return;
    }
    const QScopedValueRollback<bool> busy(saving_, true);
    save();
}

void SaveTest::save()
{
    platform::ErrorScope err(b_.prompts, QStringLiteral("menuFileSave_Click"));
    device::SampleStore& store = b_.store;

    // The break sample: records 0 .. N - 1 are kept, N and later are cut.
    const qint32 N = b_.curve.GetBreakPower();
    if (N < 1 || N >= store.SampleCount || std::size_t(N) > store.Samples.size()) {
        err.raise(vberr::SubscriptOutOfRange);
        return;
    }

    const QString stamp = SaveStamp(b_.clock());
    QDir().mkpath(dataFolderPath(b_.folder));
    const QString path = curveFilePath(b_.folder, stamp);
    if (!err.attempt([&] { writeCurveFile(path, std::span(store.Samples.data(), std::size_t(N))); })) {
        // Nothing is cut or stored: the run stays unsaved and can be saved
        // again once the folder is writable.
        return;
    }

    const qint32 uncut = store.SampleCount;
    const QString earlierStamps = b_.files.SaveStampList;
    store.SampleCount = N;
    b_.files.SaveStampList = stamp;

    float averpr = 0;
    err.attempt([&] { averpr = b_.window.GetAverPower(); });
    float breakpr = 0;
    const qint32 breakIndex = b_.curve.GetBreakPower();
    err.attempt([&] { breakpr = vb::f32(store.at(breakIndex).Force); });
    if (!err.attempt([&] { b_.results.SaveTextinfo(averpr, breakpr); })) {
        // The rows were rolled back: the file goes too and the run stays
        // unsaved and whole for a retry. A process ended between the file
        // and the commit still leaves the file behind without rows; it is
        // never listed, and kept as the operator's data.
        QFile::remove(path);
        store.SampleCount = uncut;
        b_.files.SaveStampList = earlierStamps;
        return;
    }

    b_.DataSaved = true;

    qint16 tab = 0;
    err.attempt([&] { tab = b_.window.stbPicshowTab(); });
    err.attempt([&] { b_.window.ChkCYValue(tab, true); });
    err.attempt([&] { b_.window.DrawText(b_.window.XShowMax(), b_.window.YShowMax()); });
    err.attempt([&] { b_.window.DrawLineGrid(tab); });

    if (b_.batch.qovform1counter == std::numeric_limits<qint16>::max()) {
        err.raise(vberr::Overflow);
    } else {
        ++b_.batch.qovform1counter;
    }
    err.attempt([&] { b_.window.setCounterCaption(QString::number(b_.batch.qovform1counter)); });
}

} // namespace strevant::records
