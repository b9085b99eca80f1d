#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace strevant::test {

// A fresh, empty program folder for one test.
class TempFolder {
public:
    TempFolder() { EXPECT_TRUE(dir_.isValid()); }
    QString root() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

    // Writes raw bytes to a file below the folder and returns its path.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = file(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QByteArray read(const QString& name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
};

// The default locale (QLocale()) switched for the guard's lifetime.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) : saved_(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(saved_); }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

private:
    QLocale saved_;
};

// The folder of the authored program files (language files, INI defaults).
inline QString resourcesDir()
{
    const QString overridden = qEnvironmentVariable("STREVANT_TEST_RESOURCES");
    return overridden.isEmpty() ? QStringLiteral(STREVANT_TEST_RESOURCES_DIR) : overridden;
}

} // namespace strevant::test
