#pragma once

#include "core/appstate.h"
#include "device/devicestate.h"
#include "platform/deferrederror.h"
#include "platform/prompts.h"
#include "platform/vberrors.h"
#include "results/curveresults.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <string>
#include <vector>

namespace strevant::test {

// A sample store with a specimen, evaluation settings and scripted prompts,
// and the result computations over them. Defaults: L 50 mm, S 20 mm^2,
// w 10 mm, h 2 mm; yield method 2, slope ratio 0.5, elastic segment 0.1 to
// 0.3 of the maximum force.
struct Curve {
    device::SampleStore store;
    core::SpecimenState specimen;
    device::DeviceSettings settings;
    platform::ScriptedPrompts prompts;
    results::CurveResults results{store, specimen, settings, prompts};

    Curve()
    {
        specimen.GaugeLength = 50;
        specimen.SectionArea = 20;
        specimen.SpecimenWidth = 10;
        specimen.SpecimenThick = 2;
        settings.YieldMethod = 2;
        settings.YieldSlopeRatio = 0.5f;
        settings.ElasticUpper = 0.3f;
        settings.ElasticLower = 0.1f;
    }

    // Fills the store; MaxForce is the largest force (0 for an empty store).
    void set(std::vector<device::SampleRecord> samples)
    {
        store.Samples = std::move(samples);
        store.SampleCount = qint32(store.Samples.size());
        store.MaxForce = 0;
        for (const device::SampleRecord& r : store.Samples) {
            store.MaxForce = std::max(store.MaxForce, r.Force);
        }
    }

    // Forces with displacements 0, 1, 2 ... mm (or the given ones) and times
    // 0, 0.1, 0.2 ... s.
    void setForces(std::initializer_list<double> forces, std::initializer_list<double> displacements = {})
    {
        std::vector<device::SampleRecord> samples;
        const std::vector<double> d(displacements);
        qint32 i = 0;
        for (const double f : forces) {
            const double di = d.empty() ? double(i) : d[std::size_t(i)];
            samples.push_back({f, di, 0, 0.1 * i});
            ++i;
        }
        set(std::move(samples));
    }

    // Loads a curve written by data/expected.py.
    void load(const char* name)
    {
        QFile file(QStringLiteral(STREVANT_RESULTS_DATA_DIR "/") + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        std::vector<device::SampleRecord> samples;
        file.readLine(); // header
        while (!file.atEnd()) {
            const std::string line = file.readLine().trimmed().toStdString();
            if (line.empty()) {
                continue;
            }
            double v[4] = {};
            const char* p = line.data();
            const char* end = line.data() + line.size();
            for (double& x : v) {
                const auto res = std::from_chars(p, end, x);
                ASSERT_EQ(res.ec, std::errc()) << line;
                p = res.ptr < end ? res.ptr + 1 : end;
            }
            samples.push_back({v[0], v[1], v[2], v[3]});
        }
        set(std::move(samples));
    }

    // The texts of the error boxes shown so far.
    QStringList boxes() const { return prompts.messageTexts(); }
};

// The box text of an error reported under a procedure name.
inline QString box(const char* name, int number)
{
    return platform::ErrorScope::messageText(QString::fromLatin1(name), platform::vbError(number));
}

} // namespace strevant::test
