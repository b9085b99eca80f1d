#pragma once

#include <QString>

namespace strevant::platform {

// The report preview's own texts: its buttons, and the title and the filter
// description of its PDF save dialog (the filter's "(*.pdf)" is added to
// the description). The built-in texts are English; the program hands down
// those of its language.
struct PreviewTexts {
    QString zoomIn = QStringLiteral("Zoom in");
    QString zoomOut = QStringLiteral("Zoom out");
    QString fitWidth = QStringLiteral("Fit width");
    QString previousPage = QStringLiteral("Previous page");
    QString nextPage = QStringLiteral("Next page");
    QString print = QStringLiteral("Print...");
    QString savePdf = QStringLiteral("Save as PDF...");
    QString close = QStringLiteral("Close");
    QString pdfTitle = QStringLiteral("Save as PDF");
    QString pdfFilter = QStringLiteral("PDF files");
};

} // namespace strevant::platform
