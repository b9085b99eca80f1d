/*
 * Exercises the banded report engine from layout to pages, text dump, PDF and rendered image, and
 * the preview window that shows a report. Each test builds the same five-section layout from
 * smallLayout and attaches format handlers, usually through Counting. It then runs the report
 * directly with run() or through showReport and a presenter. Handlers change control text and ask
 * for another detail band with formatAgain. The expectations read back the page list, the dump
 * lines of page, section, control and text, and, for the preview, its buttons, prompts and files.
 * Positions are twips, with page margins added to section and control offsets.
 */
#include "platform/prompts.h"
#include "platform/report.h"
#include "platform/reportpreview.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace strevant::platform;

namespace {

// Builds a text field in Arial 12. Left, top, width and height are twips measured within the
// section, and text defaults to empty so handlers can fill it at run time.
ReportControl field(const QString& name, int left, int top, int width, int height, const QString& text = {})
{
    ReportControl c;
    c.kind = ReportControlKind::Field;
    c.name = name;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.text = text;
    c.font.name = QStringLiteral("Arial");
    c.font.size = 12;
    return c;
}

// Builds a line whose width and height fields carry the second end point rather than an extent.
// Rule below runs from (0, 900) to (9000, 900) across the whole 9000-twip print width.
ReportControl line(const QString& name, int x1, int y1, int x2, int y2)
{
    ReportControl c;
    c.kind = ReportControlKind::Line;
    c.name = name;
    c.left = x1;
    c.top = y1;
    c.width = x2;
    c.height = y2;
    return c;
}

// Report header 1000, page header 500, detail 1000, page footer 500, report
// footer 2000.
ReportLayout smallLayout()
{
    ReportLayout l;
    l.name = QStringLiteral("sample");
    l.printWidth = 9000;
    // Section order fixes member numbers: the five sections take 4000 to 4004, and the controls
    // follow in this order from 4005 (Title) to 4010 (End).
    l.sections = {
        {QStringLiteral("ReportHeader"), ReportSectionType::ReportHeader, 1000, true,
         {field(QStringLiteral("Title"), 0, 0, 6000, 400, QStringLiteral("Title"))}},
        {QStringLiteral("PageHeader"), ReportSectionType::PageHeader, 500, true,
         {field(QStringLiteral("Head"), 0, 0, 3000, 400, QStringLiteral("Head"))}},
        {QStringLiteral("Detail"), ReportSectionType::Detail, 1000, true,
         {field(QStringLiteral("Cell"), 0, 0, 3000, 400), line(QStringLiteral("Rule"), 0, 900, 9000, 900)}},
        {QStringLiteral("PageFooter"), ReportSectionType::PageFooter, 500, true,
         {field(QStringLiteral("Foot"), 0, 0, 3000, 400)}},
        {QStringLiteral("ReportFooter"), ReportSectionType::ReportFooter, 2000, true,
         {field(QStringLiteral("End"), 0, 0, 3000, 400, QStringLiteral("End"))}},
    };
    return l;
}

// Runs n detail bands, each writing its number into Cell and the page
// header's Head, and the footer its page count.
struct Counting {
    // Handlers are registered on construction, so a Counting must be made before run() or
    // showReport, and the Report it refers to must outlive it.
    explicit Counting(Report& r, int n) : report(r), bands(n)
    {
        report.onReportStart([this] { ++starts; });
        report.onFormat(QStringLiteral("Detail"), [this] {
            ++calls;
            // Each call below the target writes one band and asks for another. The call that finds
            // written equal to bands returns without asking, which ends the detail run, so calls
            // comes to bands + 1 in the tests.
            if (written < bands) {
                ++written;
                report.control(QStringLiteral("Cell")).text = QStringLiteral("band %1").arg(written);
                // Head is rewritten on every band, so each page header shows the number of the
                // last band placed on that page.
                report.control(QStringLiteral("Head")).text = QStringLiteral("head %1").arg(written);
                report.formatAgain();
            }
        });
        report.onFormat(QStringLiteral("PageFooter"), [this] {
            // footers counts PageFooter formats, one per printed page in these tests, and numbers
            // each footer by that count.
            ++footers;
            report.control(QStringLiteral("Foot")).text = QStringLiteral("footer %1").arg(footers);
        });
    }
    Report& report;
    int bands;
    int written = 0;
    int calls = 0;
    int starts = 0;
    int footers = 0;
};

} // namespace

TEST(Report, MemberNumbersNamesAndSectionIndexes)
{
    Report r(smallLayout());
    // Lookups ignore case. Sections are numbered from 4000 in layout order and controls continue
    // after them, so Rule, the second Detail control, is 4008.
    EXPECT_EQ(r.memberNumber(QStringLiteral("reportheader")), 4000);
    EXPECT_EQ(r.memberNumber(QStringLiteral("ReportFooter")), 4004);
    EXPECT_EQ(r.memberNumber(QStringLiteral("title")), 4005);
    EXPECT_EQ(r.memberNumber(QStringLiteral("Rule")), 4008);
    EXPECT_EQ(r.memberNumber(QStringLiteral("End")), 4010);
    // An unknown name yields -1 rather than an exception.
    EXPECT_EQ(r.memberNumber(QStringLiteral("nothing")), -1);
    EXPECT_EQ(&r.controlMember(4007), &r.control(QStringLiteral("CELL")));
    // control(section, index) counts from 0 within that section's own controls; Detail has two, so
    // index 2 throws.
    EXPECT_EQ(&r.control(QStringLiteral("Detail"), 1), &r.control(QStringLiteral("Rule")));
    EXPECT_EQ(&r.sectionMember(4002), &r.section(QStringLiteral("Detail")));
    EXPECT_THROW(r.controlMember(4011), VbException);
    EXPECT_THROW(r.control(QStringLiteral("Detail"), 2), VbException);

    // Only the left and right margins are set, so the top margin keeps its 1440-twip default.
    r.setMarginMember(Report::LeftMarginMember, 740);
    r.setMarginMember(Report::RightMarginMember, 840);
    EXPECT_EQ(r.LeftMargin(), 740.f);
    EXPECT_EQ(r.RightMargin(), 840.f);
    EXPECT_EQ(r.TopMargin(), 1440.f);
    r.setMember245(3);
    EXPECT_EQ(r.member245(), 3);
}

TEST(Report, BandsPaginateAndHeadersShowWhatTheirPageWrote)
{
    Report r(smallLayout());
    Counting c(r, 20);
    r.run();
    // Page 1: 1440 + 1000 + 500, then bands of 1000 up to 16838 - 1440 - 500.
    // 14898 - 2940 = 11958: 11 bands; later pages 14898 - 1940 = 12958: 12.
    ASSERT_EQ(r.pages().size(), 2u);
    // There is one report start and one footer per page, and calls is the 20 written bands plus
    // the closing call that asks for no more.
    EXPECT_EQ(c.starts, 1);
    EXPECT_EQ(c.calls, 21);
    EXPECT_EQ(c.footers, 2);
    const QStringList dump = r.textDump();
    // Page 1 holds bands 1 to 11 and its header shows head 11; band 12 opens page 2, whose header
    // shows the last band, 20.
    EXPECT_TRUE(dump.contains(QStringLiteral("1 PageHeader Head head 11")));
    EXPECT_TRUE(dump.contains(QStringLiteral("2 PageHeader Head head 20")));
    EXPECT_TRUE(dump.contains(QStringLiteral("1 Detail Cell band 11")));
    EXPECT_TRUE(dump.contains(QStringLiteral("2 Detail Cell band 12")));
    EXPECT_TRUE(dump.contains(QStringLiteral("2 PageFooter Foot footer 2")));
    EXPECT_TRUE(dump.contains(QStringLiteral("2 ReportFooter End End")));
    // The report header prints once, on page 1 only.
    EXPECT_EQ(dump.filter(QStringLiteral("ReportHeader")).size(), 1);

    // The first band lies under the report header and the page header slot.
    const auto& items = r.pages()[0].items;
    auto cell = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.control.name == "Cell"; });
    ASSERT_NE(cell, items.end());
    // 2940 = top margin 1440 + report header 1000 + page header 500; left is the 1440-twip left
    // margin.
    EXPECT_EQ(cell->control.top, 1440 + 1000 + 500);
    EXPECT_EQ(cell->control.left, 1440);
}

TEST(Report, HiddenSectionsAreFormattedButNotPrinted)
{
    Report r(smallLayout());
    Counting c(r, 3);
    r.section(QStringLiteral("Detail")).visible = false;
    r.section(QStringLiteral("PageHeader")).visible = false;
    r.run();
    // Hidden Detail still runs its handler: 3 written bands plus the closing call gives 4. With no
    // bands printed everything fits on one page, so one footer is formatted.
    EXPECT_EQ(c.calls, 4);
    EXPECT_EQ(c.footers, 1);
    const QStringList dump = r.textDump();
    EXPECT_TRUE(dump.filter(QStringLiteral("Detail")).isEmpty());
    EXPECT_TRUE(dump.filter(QStringLiteral("PageHeader")).isEmpty());
    EXPECT_TRUE(dump.contains(QStringLiteral("1 PageFooter Foot footer 1")));
}

TEST(Report, AReportThatNeverEndsIsStoppedWithAnError)
{
    Report r(smallLayout());
    int calls = 0;
    // The handler hides Detail and always asks for another band, so no band ever fills a page and
    // only the engine's cap stops the run.
    r.onFormat(QStringLiteral("Detail"), [&] {
        ++calls;
        r.section(QStringLiteral("Detail")).visible = false;
        r.formatAgain();
    });
    ReportPresenterStandIn presenter;
    try {
        // showReport must throw EndlessRunError, yet still hand the formatted pages to the
        // presenter once.
        showReport(r, presenter);
        FAIL() << "no error";
    } catch (const VbException& e) {
        EXPECT_EQ(e.error().number, Report::EndlessRunError);
    }
    // The handler ran exactly MaxDetailBands times before the stop.
    EXPECT_EQ(calls, Report::MaxDetailBands);
    EXPECT_EQ(presenter.shown, 1);
    // The report footer still closed the run.
    EXPECT_TRUE(presenter.lastDump.contains(QStringLiteral("1 ReportFooter End End")));
}

TEST(Report, EachShowingRunsTheEventsOnceAndKeepsWhatWasWritten)
{
    Report r(smallLayout());
    Counting c(r, 1);
    ReportPresenterStandIn presenter;
    // With the printer name cleared, the start handler must see an empty name on the first
    // showing.
    presenter.printer.clear();
    QString seenPrinter = QStringLiteral("unset");
    // This second start handler also counts into c.starts. Two starts after two showings means one
    // start handler fires per run, so this one replaces Counting's own rather than adding to it.
    r.onReportStart([&] {
        ++c.starts;
        seenPrinter = r.printerDeviceName();
    });
    // Text set before the first showing must still be in the second run's output.
    r.control(QStringLiteral("Title")).text = QStringLiteral("Written once");
    showReport(r, presenter);
    EXPECT_EQ(seenPrinter, QString());
    presenter.printer = QStringLiteral("Lab printer");
    // Resetting written lets the second run write its band again instead of ending at once.
    c.written = 0;
    showReport(r, presenter);
    // The name is read when the report starts, so the second showing sees the printer set in
    // between.
    EXPECT_EQ(seenPrinter, QStringLiteral("Lab printer"));
    EXPECT_EQ(c.starts, 2);
    EXPECT_TRUE(presenter.lastDump.contains(QStringLiteral("1 ReportHeader Title Written once")));
}

TEST(Report, PdfReadsBackAndPageShowsCellBordersAndPictures)
{
    ReportLayout l = smallLayout();
    ReportControl img;
    img.kind = ReportControlKind::Image;
    img.name = QStringLiteral("Pic");
    img.left = 4000;
    img.top = 0;
    img.width = 1440;
    img.height = 1440;
    img.borders = {1, 1, 1, 1};
    // sections[4] is ReportFooter, and sections[2] is Detail, whose first control is Cell; both
    // the picture and Cell get all four borders.
    l.sections[4].controls.push_back(img);
    l.sections[2].controls[0].borders = {1, 1, 1, 1};
    Report r(l);
    Counting c(r, 2);
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    // A 10x10 red image fills the 1440-twip square; its centre pixel is sampled after rendering.
    r.control(QStringLiteral("Pic")).picture = red;
    // The mixed Latin and CJK title checks that both scripts survive into the PDF's extractable
    // text.
    r.control(QStringLiteral("Title")).text = QStringLiteral("Material Test Report 材料");
    r.run();

    strevant::test::TempFolder dir;
    const QString pdf = dir.file(QStringLiteral("r.pdf"));
    ASSERT_NO_THROW(r.writePdf(pdf));
    QProcess p;
    // pdftotext must be on the PATH. The "-" argument sends the extracted text to standard output,
    // which is awaited for up to 20 seconds.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Material Test Report")));
    EXPECT_TRUE(text.contains(QStringLiteral("材料")));
    EXPECT_TRUE(text.contains(QStringLiteral("band 2")));

    // 144 dpi: 10 twips a pixel. The first cell's box is at 1440, 2940.
    const QImage page = r.renderPage(0, 144);
    auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
    // Cell is 3000 x 400 twips, that is 300 x 40 pixels from (144, 294): x 294 lies mid-top, y 314
    // lies mid-left, and x 444 is the right edge.
    EXPECT_TRUE(dark(144 + 150, 294));        // top border of Cell
    EXPECT_TRUE(dark(144, 294 + 20));         // left border
    EXPECT_TRUE(dark(144 + 300, 294 + 20));   // right border
    EXPECT_FALSE(dark(144 + 150, 294 + 30));  // inside, under the text line
    // The rule line at 900 of the band.
    EXPECT_TRUE(dark(144 + 600, 294 + 90));
    // The picture in the report footer: 1440 + 1000 + 500 + 2 * 1000 = 4940.
    const QRgb inside = page.pixel(144 + 400 + 72, 494 + 72);
    // Pic's left of 4000 plus the 1440 margin is 544 pixels, and 72 is half its 144-pixel side, so
    // this samples the picture's centre. The footer at 4940 also shows that the closing Detail
    // call printed no third band.
    EXPECT_EQ(qRed(inside), 255);
    EXPECT_EQ(qGreen(inside), 0);
    EXPECT_TRUE(dark(144 + 400 + 72, 494)); // its frame
}

TEST(ReportPreview, ShowsEveryFormattedPage)
{
    Report r(smallLayout());
    Counting c(r, 30);
    int pages = -1;
    QString title;
    QString pdfName;
    ScriptedPrompts prompts;
    // The runner stands in for the interactive loop. It shows the preview, forces a layout of its
    // pages, reads what the test needs and closes the window; the captured values are checked
    // after show() returns.
    PreviewPresenter presenter(prompts, {}, [&](ReportPreview& preview) {
        preview.show();
        preview.view()->updatePreview();
        pages = preview.pageCount();
        title = preview.windowTitle();
        pdfName = preview.proposedPdfName();
        preview.close();
    });
    presenter.show(r);
    EXPECT_EQ(pages, int(r.pages().size()));
    // 30 bands need three pages: 11 on the first, 12 on the second and the rest on the third.
    EXPECT_EQ(pages, 3);
    // With no texts source, the window title is the program's own name and the proposed PDF name
    // is that title plus .pdf.
    EXPECT_EQ(title, QStringLiteral("Strevant"));
    EXPECT_EQ(pdfName, QStringLiteral("Strevant.pdf"));
}

namespace {

// The texts of the preview's buttons in the bar's order.
QStringList buttonTexts(const ReportPreview& preview)
{
    QStringList texts;
    for (const char* name :
         {"zoomIn", "zoomOut", "fitWidth", "previousPage", "nextPage", "print", "savePdf", "close"}) {
        const auto* button = preview.findChild<QPushButton*>(QString::fromLatin1(name));
        texts << (button != nullptr ? button->text() : QStringLiteral("<none>"));
    }
    return texts;
}

} // namespace

// The texts are asked for at every showing: the second showing has the texts
// handed down since; without a source the built-in English texts stay.
TEST(ReportPreview, ShowsTheTextsHandedDownAtEachShowing)
{
    Report r(smallLayout());
    Counting c(r, 2);
    ScriptedPrompts prompts;
    // Only some fields are set; the unset ones must fall back to the built-in English text, as
    // "Zoom out" does below.
    PreviewTexts given;
    given.zoomIn = QStringLiteral("放大");
    given.close = QStringLiteral("关闭");
    given.pdfTitle = QStringLiteral("另存为 PDF");
    given.pdfFilter = QStringLiteral("PDF 文件");
    int asked = 0;
    QStringList shown;
    const auto runner = [&](ReportPreview& preview) { shown = buttonTexts(preview); };

    // An empty texts source keeps every built-in English label.
    PreviewPresenter builtIn(prompts, {}, runner);
    builtIn.show(r);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Zoom in"), QStringLiteral("Zoom out"), QStringLiteral("Fit width"),
                                  QStringLiteral("Previous page"), QStringLiteral("Next page"),
                                  QStringLiteral("Print..."), QStringLiteral("Save as PDF..."),
                                  QStringLiteral("Close")}));

    PreviewPresenter presenter(prompts, [&] { ++asked; return given; }, runner);
    presenter.show(r);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(shown.value(0), QStringLiteral("放大"));
    EXPECT_EQ(shown.value(1), QStringLiteral("Zoom out"));
    EXPECT_EQ(shown.value(7), QStringLiteral("关闭"));

    // The source is called again at each showing, so a change made after the first showing appears
    // on the next.
    given.zoomIn = QStringLiteral("Zoom in");
    presenter.show(r);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(shown.value(0), QStringLiteral("Zoom in"));
}

// The PDF save asks through the prompts with the handed-down title and filter
// description and the window's title as the proposed name; a chosen path is
// written, a cancelled dialog writes nothing.
TEST(ReportPreview, SavesThePdfWhereTheSaveDialogSays)
{
    Report r(smallLayout());
    Counting c(r, 2);
    strevant::test::TempFolder dir;
    const QString pdf = dir.file(QStringLiteral("out.pdf"));
    ScriptedPrompts prompts;
    // The first dialog is answered with cancel and the second with a path, matching the two clicks
    // below.
    prompts.queueFileName(std::nullopt);
    prompts.queueFileName(pdf);
    PreviewTexts texts;
    texts.pdfTitle = QStringLiteral("另存為 PDF");
    texts.pdfFilter = QStringLiteral("PDF 檔案");
    PreviewPresenter presenter(prompts, [&] { return texts; }, [&](ReportPreview& preview) {
        auto* save = preview.findChild<QPushButton*>(QStringLiteral("savePdf"));
        ASSERT_NE(save, nullptr);
        save->click();
        // A cancelled dialog must not write a file.
        EXPECT_FALSE(QFile::exists(pdf));
        save->click();
    });
    presenter.show(r);

    ASSERT_EQ(prompts.calls().size(), 2u);
    for (const ScriptedPrompts::Call& call : prompts.calls()) {
        EXPECT_EQ(call.kind, ScriptedPrompts::Call::SaveFileName);
        EXPECT_EQ(call.save.title, QStringLiteral("另存為 PDF"));
        // The filter handed to the prompt is the description, a bar and the *.pdf pattern.
        EXPECT_EQ(call.save.filter, QStringLiteral("PDF 檔案|*.pdf"));
        EXPECT_EQ(call.save.fileName, QStringLiteral("Strevant.pdf"));
    }
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Every PDF file starts with the %PDF header.
    EXPECT_TRUE(written.read(5).startsWith("%PDF"));
}

// A PDF that cannot be written is told in the program's error convention and
// leaves no file behind; an earlier file of the name is replaced.
TEST(ReportPreview, APdfThatCannotBeWrittenIsTold)
{
    Report r(smallLayout());
    Counting c(r, 2);
    strevant::test::TempFolder dir;
    // The folder gone is never made, so the first path points into a missing folder.
    const QString missing = dir.file(QStringLiteral("gone/out.pdf"));
    // A folder takes this name, so no file can be created there.
    const QString folder = dir.file(QStringLiteral("taken.pdf"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // An existing file must be overwritten without complaint.
    const QString kept = dir.write(QStringLiteral("kept.pdf"), "earlier");
    ScriptedPrompts prompts;
    prompts.queueFileName(missing);
    prompts.queueFileName(folder);
    prompts.queueFileName(kept);
    PreviewPresenter presenter(prompts, {}, [&](ReportPreview& preview) {
        auto* save = preview.findChild<QPushButton*>(QStringLiteral("savePdf"));
        ASSERT_NE(save, nullptr);
        save->click();
        save->click();
        save->click();
    });
    presenter.show(r);

    const auto boxes = prompts.messages();
    ASSERT_EQ(boxes.size(), 2u);
    // Each message starts with the procedure name and the error number in parentheses. Only two
    // boxes means the third save succeeded.
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("savePdf(76) ")));
    EXPECT_TRUE(boxes[1].text.startsWith(QStringLiteral("savePdf(70) ")));
    for (const auto& box : boxes) {
        EXPECT_EQ(box.title, QStringLiteral("System Error Info"));
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    QFile written(kept);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(5).startsWith("%PDF"));
    // The folder must end up holding only kept.pdf, hidden files included, so the failed saves
    // leave no partial or temporary file.
    EXPECT_EQ(QDir(dir.root()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.pdf")});
}
