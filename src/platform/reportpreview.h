#pragma once

// The report's window: a modal preview of the formatted pages with zoom,
// page paging, printing through the print dialog and saving as PDF.

#include "platform/report.h"

#include <QDialog>

#include <functional>

class QPrintPreviewWidget;
class QPrinter;

namespace strevant::platform {

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // The report must have been run (its pages formatted).
    explicit ReportPreview(const Report& report, QWidget* parent = nullptr);
    ~ReportPreview() override;

    QPrintPreviewWidget* view() const { return view_; }
    int pageCount() const;

    // Prints through the print dialog; saves a PDF through a file dialog.
    void printPages();
    void savePdf();
    // The file name the PDF save proposes: the window's title.
    QString proposedPdfName() const;

private:
    void paintPages(QPrinter* printer);

    const Report& report_;
    QPrintPreviewWidget* view_ = nullptr;
    QPrinter* printer_ = nullptr;
};

// The program's presenter: the default printer from the system's printer
// list, and the modal preview (placed and captioned from the layout).
class PreviewPresenter : public ReportPresenter {
public:
    // Shows the window; empty: its own modal loop.
    using Runner = std::function<void(ReportPreview&)>;
    explicit PreviewPresenter(Runner runner = {}) : runner_(std::move(runner)) {}

    QString printerName() const override;
    void show(Report& report) override;

private:
    Runner runner_;
};

} // namespace strevant::platform
