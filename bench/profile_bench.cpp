// Language-text lookups as the main window's caption pass makes them: many
// loadStr calls in a row, each reading a language file of about 2000 keys.
#include "core/modulesub.h"

#include "platform/codepage.h"
#include "platform/prompts.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using strevant::core::LanguageState;
using strevant::core::ModuleSub;
using strevant::platform::ProgramFolder;
using strevant::platform::ScriptedPrompts;

// The sections are written to the file in this order, and the lookup keys are taken in the same
// order. The last entry is the section lastKeyOfTheFile reads.
const QStringList Sections = {
    QStringLiteral("Main"),     QStringLiteral("Material"), QStringLiteral("Guide"),   QStringLiteral("History"),
    QStringLiteral("Stabdard"), QStringLiteral("SelPrint"), QStringLiteral("DataLine"), QStringLiteral("Calculate"),
    QStringLiteral("Admin"),    QStringLiteral("Login"),    QStringLiteral("Jour"),    QStringLiteral("Alarm"),
    QStringLiteral("SysInfo"),  QStringLiteral("About"),    QStringLiteral("Comset"),  QStringLiteral("Hareware"),
};
constexpr int KeysPerSection = 125; // 16 x 125 = 2000 keys

// Each section gets a "[name]" line followed by 125 lines of the form "CtrN=<text> N", all ending
// in CRLF. The text includes non-ASCII characters, so the UTF-8 and ANSI files differ in their
// bytes.
QString languageText()
{
    QString text;
    for (const QString& section : Sections) {
        text += QLatin1Char('[') + section + QStringLiteral("]\r\n");
        for (int k = 1; k <= KeysPerSection; ++k) {
            text += QStringLiteral("Ctr") + QString::number(k) + QStringLiteral(u"=试验机控制文本 ") +
                    QString::number(k) + QStringLiteral("\r\n");
        }
    }
    return text;
}

// A language file in a temporary program folder, in UTF-8 or the ANSI code page.
class Fixture {
public:
    // dir_ comes first among the members, so its path is valid when folder_ is built from it. sub_
    // follows language_ and prompts_, which it takes by reference.
    explicit Fixture(bool utf8)
        : folder_(dir_.path()), sub_(folder_, language_, prompts_)
    {
        const QString text = languageText();
        language_.LangFilePath = dir_.filePath(QStringLiteral("lngCH.ini"));
        // The file is closed when this QFile goes out of scope at the end of the constructor, so
        // every byte is written before any lookup.
        QFile file(language_.LangFilePath);
        if (!file.open(QIODevice::WriteOnly)) {
            std::abort();
        }
        // The ANSI variant uses encodeAnsi on the same text.
        file.write(utf8 ? text.toUtf8() : strevant::platform::encodeAnsi(text));
        // The caption pass walks the windows' keys in file order.
        for (const QString& section : Sections) {
            // Every fifth key (k = 1, 6, …, 121) gives 25 keys per section and 400 lookups per
            // cycle.
            for (int k = 1; k <= KeysPerSection; k += 5) {
                keys_.emplace_back(section, QStringLiteral("Ctr") + QString::number(k));
            }
        }
    }

    const ModuleSub& sub() const { return sub_; }
    const std::vector<std::pair<QString, QString>>& keys() const { return keys_; }

private:
    QTemporaryDir dir_;
    ProgramFolder folder_;
    LanguageState language_;
    ScriptedPrompts prompts_;
    ModuleSub sub_;
    std::vector<std::pair<QString, QString>> keys_;
};

// Cycles through the 400 keys in file order, wrapping to the first with the modulo.
void lookupsInARow(benchmark::State& state, bool utf8)
{
    const Fixture fixture(utf8);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [section, key] = fixture.keys()[i];
        QString text = fixture.sub().loadStr(section, key);
        benchmark::DoNotOptimize(text);
        i = (i + 1) % fixture.keys().size();
    }
    state.SetItemsProcessed(state.iterations());
}

// Looks up Ctr125 in the last section, the final line languageText writes, on every pass.
void lastKeyOfTheFile(benchmark::State& state, bool utf8)
{
    const Fixture fixture(utf8);
    const QString section = Sections.back();
    const QString key = QStringLiteral("Ctr") + QString::number(KeysPerSection);
    for (auto _ : state) {
        QString text = fixture.sub().loadStr(section, key);
        benchmark::DoNotOptimize(text);
    }
}

// One benchmark per encoding and access pattern.
void BM_LoadStrUtf8InARow(benchmark::State& state) { lookupsInARow(state, true); }
void BM_LoadStrAnsiInARow(benchmark::State& state) { lookupsInARow(state, false); }
void BM_LoadStrUtf8LastKey(benchmark::State& state) { lastKeyOfTheFile(state, true); }
void BM_LoadStrAnsiLastKey(benchmark::State& state) { lastKeyOfTheFile(state, false); }

} // namespace

BENCHMARK(BM_LoadStrUtf8InARow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadStrAnsiInARow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadStrUtf8LastKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadStrAnsiLastKey)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
