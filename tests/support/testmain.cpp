// Test entry point: offscreen Qt, and a temporary program folder and settings
// home, so no test touches the user's files.
#include "support/testenv.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// No overview for this file, as its first code line is unnumbered; the setup below runs before any
// test and must happen before QApplication exists.
int main(int argc, char** argv)
{
    // Offscreen is used only when the caller has not chosen a platform, so a visible platform can
    // still be forced.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The scratch folder lives until main returns, so every path below stays valid for all tests
    // and is removed afterwards.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        return 2;
    }
    const QString home = scratch.filePath(QStringLiteral("home"));
    const QString config = scratch.filePath(QStringLiteral("config"));
    const QString runtime = scratch.filePath(QStringLiteral("runtime"));
    QDir().mkpath(home);
    QDir().mkpath(config);
    QDir().mkpath(runtime);
    // Owner-only access is what Qt expects of XDG_RUNTIME_DIR; other permissions make it warn
    // about the runtime directory.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The environment is set before QApplication is built so the program's home and settings paths
    // resolve into the scratch folder.
    qputenv("STREVANT_HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());

    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own flags from argc and argv, so QApplication sees
    // only what is left.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Strevant"));
    return RUN_ALL_TESTS();
}
