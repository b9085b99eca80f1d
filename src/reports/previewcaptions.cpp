/*
 * Fills the preview texts from numbered language keys, one per field.
 */
#include "reports/previewcaptions.h"

#include "core/modulesub.h"

namespace strevant::reports {

platform::PreviewTexts previewTexts(const core::ModuleSub& sub)
{
    platform::PreviewTexts texts;
    QString* const fields[] = {&texts.zoomIn,   &texts.zoomOut, &texts.fitWidth, &texts.previousPage,
                               &texts.nextPage, &texts.print,   &texts.savePdf,  &texts.close,
                               &texts.pdfTitle, &texts.pdfFilter};
    // key advances with the field order, so zoomIn reads Ctr1 and pdfFilter reads Ctr10.
    int key = 1;
    for (QString* field : fields) {
        // Each key is read on its own, so one missing key leaves only its own field unchanged.
        const QString text = sub.loadStr(QStringLiteral("Preview"), QStringLiteral("Ctr%1").arg(key++));
        if (!text.isEmpty()) {
            *field = text;
        }
    }
    return texts;
}

} // namespace strevant::reports
