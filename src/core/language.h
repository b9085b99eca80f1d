#pragma once

#include <QString>
#include <QtGlobal>

namespace strevant::core {

// The current language: its index (0 Simplified Chinese, 1 Traditional
// Chinese, 2 English), the full path of its language file (empty until set:
// every lookup then yields "") and the prefix of the tool-strip pictures.
struct LanguageState {
    qint16 LangIndex = 0;
    QString LangFilePath;
    QString ImageFolder;
};

// The language file of an index: "lngCH.ini", "lngGB.ini", "lngEN.ini" for
// 0, 1, 2; "" for any other index.
inline QString languageFileName(int langIndex)
{
    switch (langIndex) {
    case 0:
        return QStringLiteral("lngCH.ini");
    case 1:
        return QStringLiteral("lngGB.ini");
    case 2:
        return QStringLiteral("lngEN.ini");
    default:
        return {};
    }
}

} // namespace strevant::core
