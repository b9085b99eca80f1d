#pragma once

// The report's window: a modal preview of the formatted pages with zoom,
// page paging, printing through the print dialog and saving as PDF.

#include "platform/previewtexts.h"
#include "platform/report.h"

#include <QDialog>

#include <functional>

class QPrintPreviewWidget;
class QPrinter;

namespace strevant::platform {

class Prompts;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // The report must have been run (its pages formatted). The PDF save
    // asks for its file through the prompts.
    ReportPreview(const Report& report, Prompts& prompts, const PreviewTexts& texts = {},
                  QWidget* parent = nullptr);
    ~ReportPreview() override;

    QPrintPreviewWidget* view() const { return view_; }
    int pageCount() const;

    // Prints through the print dialog; saves a PDF through the save-file
    // dialog.
    void printPages();
    void savePdf();
    // The file name the PDF save proposes: the window's title.
    QString proposedPdfName() const;

private:
    void paintPages(QPrinter* printer);

    const Report& report_;
    Prompts& prompts_;
    PreviewTexts texts_;
    QPrintPreviewWidget* view_ = nullptr;
    QPrinter* printer_ = nullptr;
};

// The program's presenter: the default printer from the system's printer
// list, and the modal preview (placed and captioned from the layout).
class PreviewPresenter : public ReportPresenter {
public:
    // The preview's texts, asked for at every showing; empty: the built-in
    // texts.
    using Texts = std::function<PreviewTexts()>;
    // Shows the window; empty: its own modal loop.
    using Runner = std::function<void(ReportPreview&)>;
    explicit PreviewPresenter(Prompts& prompts, Texts texts = {}, Runner runner = {})
        : prompts_(prompts), texts_(std::move(texts)), runner_(std::move(runner))
    {
    }

    QString printerName() const override;
    void show(Report& report) override;

private:
    Prompts& prompts_;
    Texts texts_;
    Runner runner_;
};

} // namespace strevant::platform
