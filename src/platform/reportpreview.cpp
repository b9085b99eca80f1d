/*
 * A modal dialog that shows a report's pages already formatted by Report::run, with a toolbar over
 * a print-preview view. The view and the print button both draw through paintPages, which hands
 * each page to Report::paintPage. The preview uses its own A4 portrait printer with zero margins;
 * printing copies that layout into a fresh printer chosen in the print dialog. PreviewPresenter
 * runs the report before building the dialog, so the pages are in place when the view first asks
 * for them.
 */
#include "platform/reportpreview.h"

#include "platform/deferrederror.h"
#include "platform/prompts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace strevant::platform {

ReportPreview::ReportPreview(const Report& report, Prompts& prompts, const PreviewTexts& texts, QWidget* parent)
    : QDialog(parent), report_(report), prompts_(prompts), texts_(texts)
{
    setObjectName(report.name());
    const ReportLayout& layout = report.layout();
    // An empty layout caption falls back to the application's name, and the PDF save proposes its
    // file name from this title.
    setWindowTitle(layout.caption.isEmpty() ? QApplication::applicationName() : layout.caption);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Full-page mode with zero margins puts the paper's top-left corner at the painter's origin,
    // which is what Report::paintPage expects for its twips positions.
    printer_ = new QPrinter(QPrinter::HighResolution);
    printer_->setFullPage(true);
    printer_->setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));

    auto* box = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // In a QDialog a push button is an auto-default button unless told otherwise, so Enter
        // would press whichever toolbar button has focus.
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    QPushButton* zoomIn = button("zoomIn", texts_.zoomIn);
    QPushButton* zoomOut = button("zoomOut", texts_.zoomOut);
    QPushButton* fit = button("fitWidth", texts_.fitWidth);
    QPushButton* prev = button("previousPage", texts_.previousPage);
    QPushButton* next = button("nextPage", texts_.nextPage);
    QPushButton* print = button("print", texts_.print);
    QPushButton* pdf = button("savePdf", texts_.savePdf);
    bar->addStretch();
    QPushButton* close = button("close", texts_.close);
    box->addLayout(bar);

    view_ = new QPrintPreviewWidget(printer_, this);
    view_->setObjectName(QStringLiteral("preview"));
    box->addWidget(view_, 1);
    // The view emits paintRequested whenever it needs its pages, including the updatePreview call
    // at the end of the constructor.
    connect(view_, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paintPages);
    connect(zoomIn, &QPushButton::clicked, view_, [this] { view_->zoomIn(); });
    connect(zoomOut, &QPushButton::clicked, view_, [this] { view_->zoomOut(); });
    connect(fit, &QPushButton::clicked, view_, &QPrintPreviewWidget::fitToWidth);
    // Paging is clamped to the first and last page, so repeated clicks stay on the end page.
    connect(prev, &QPushButton::clicked, view_,
            [this] { view_->setCurrentPage(qMax(1, view_->currentPage() - 1)); });
    connect(next, &QPushButton::clicked, view_,
            [this] { view_->setCurrentPage(qMin(view_->pageCount(), view_->currentPage() + 1)); });
    connect(print, &QPushButton::clicked, this, &ReportPreview::printPages);
    connect(pdf, &QPushButton::clicked, this, &ReportPreview::savePdf);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // The stored place is in twips; at 15 twips per pixel, a 12000-twip width opens 800 pixels
    // wide. A missing or empty place gives the fixed 800 by 900 size.
    const QRect place = layout.windowPlace;
    if (place.width() > 0 && place.height() > 0) {
        setGeometry(twipsToPixels(place.left()), twipsToPixels(place.top()), twipsToPixels(place.width()),
                    twipsToPixels(place.height()));
    } else {
        resize(800, 900);
    }
    view_->updatePreview();
}

ReportPreview::~ReportPreview()
{
    // The view, which was handed printer_, is deleted before the printer it paints on.
    delete view_;
    delete printer_;
}

int ReportPreview::pageCount() const
{
    return view_->pageCount();
}

void ReportPreview::paintPages(QPrinter* printer)
{
    QPainter painter;
    // If the painter cannot start on the device, nothing is drawn and no page is added.
    if (!painter.begin(printer)) {
        return;
    }
    const auto& pages = report_.pages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            // A new page comes before every page but the first, so N report pages give exactly N
            // sheets.
            printer->newPage();
        }
        Report::paintPage(painter, pages[i]);
    }
    painter.end();
}

void ReportPreview::printPages()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    // Changes made in the print dialog stay on this printer and never touch the preview's printer.
    printer.setPageLayout(printer_->pageLayout());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) {
        paintPages(&printer);
    }
}

QString ReportPreview::proposedPdfName() const
{
    return windowTitle() + QStringLiteral(".pdf");
}

void ReportPreview::savePdf()
{
    FileSaveRequest request;
    request.title = texts_.pdfTitle;
    // The filter is the description and its pattern joined by '|'.
    request.filter = texts_.pdfFilter + QStringLiteral("|*.pdf");
    request.fileName = proposedPdfName();
    const std::optional<QString> path = prompts_.saveFileName(request);
    // A cancelled dialog or an empty name saves nothing; a failed write goes through an error
    // scope on the prompts.
    if (path && !path->isEmpty()) {
        ErrorScope err(prompts_, QStringLiteral("savePdf"));
        err.attempt([&] { report_.writePdf(*path); });
    }
}

QString PreviewPresenter::printerName() const
{
    return QPrinterInfo::defaultPrinterName();
}

void PreviewPresenter::show(Report& report)
{
    // The report is formatted before the dialog exists, because the preview only paints the pages
    // already made.
    report.run();
    ReportPreview preview(report, prompts_, texts_ ? texts_() : PreviewTexts{}, QApplication::activeWindow());
    preview.setModal(true);
    // A runner takes over showing the dialog, for example in tests; without one the dialog runs
    // its own modal loop.
    if (runner_) {
        runner_(preview);
    } else {
        preview.exec();
    }
}

} // namespace strevant::platform
