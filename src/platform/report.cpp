/*
 * Lays a banded report out into pages of positioned controls and draws those pages. Report copies
 * the layout's sections and margins, and run goes through the report header, the detail band and
 * the report footer, placing each visible band at the running height y_ and starting a new page
 * when a band would pass the bottom limit above the page footer. The detail band repeats only
 * while its format handler leaves again_ set, capped at MaxDetailBands. Page header and footer are
 * formatted and added when a page closes. Stored items hold absolute twip positions, which
 * paintPage scales for renderPage images and A4 PDFs from writePdf. Names are matched without
 * regard to case, and unknown ones raise SubscriptOutOfRange.
 */
#include "platform/report.h"
#include "platform/atomicsave.h"
#include "platform/programname.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>

#include <cmath>

namespace strevant::platform {

namespace {

// Only the first section of a type counts; -1 when there is none.
int sectionIndexOf(const std::vector<ReportSection>& sections, ReportSectionType type)
{
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].type == type) {
            return int(i);
        }
    }
    return -1;
}

[[noreturn]] void notFound()
{
    throw VbException(vberr::SubscriptOutOfRange);
}

} // namespace

// format_ holds one handler slot per section, at the same index as sections_.
Report::Report(const ReportLayout& layout)
    : layout_(layout), sections_(layout.sections), margins_(layout.margins), format_(layout.sections.size())
{
}

// The first name match in section order wins, so a later duplicate name cannot be reached here.
ReportSection& Report::section(const QString& name)
{
    for (ReportSection& s : sections_) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) {
            return s;
        }
    }
    notFound();
}

ReportControl& Report::control(const QString& name)
{
    for (ReportSection& s : sections_) {
        for (ReportControl& c : s.controls) {
            if (c.name.compare(name, Qt::CaseInsensitive) == 0) {
                return c;
            }
        }
    }
    notFound();
}

ReportControl& Report::control(const QString& sectionName, int index)
{
    ReportSection& s = section(sectionName);
    if (index < 0 || index >= int(s.controls.size())) {
        notFound();
    }
    return s.controls[std::size_t(index)];
}

bool Report::hasControl(const QString& name) const
{
    return memberNumber(name) >= FirstControlMember;
}

// Sections are numbered from FirstSectionMember by index, and controls consecutively across all
// sections from FirstControlMember. Section names are checked first, so a control sharing a
// section's name gives the section. With sections holding 2 and 3 controls, the second section's
// first control is FirstControlMember + 2.
int Report::memberNumber(const QString& name) const
{
    int member = FirstControlMember;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (sections_[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            return FirstSectionMember + int(i);
        }
    }
    for (const ReportSection& s : sections_) {
        for (const ReportControl& c : s.controls) {
            if (c.name.compare(name, Qt::CaseInsensitive) == 0) {
                return member;
            }
            ++member;
        }
    }
    return -1;
}

ReportSection& Report::sectionMember(int member)
{
    const int index = member - FirstSectionMember;
    if (index < 0 || index >= int(sections_.size())) {
        notFound();
    }
    return sections_[std::size_t(index)];
}

// Reverses the control numbering by subtracting each section's control count: index 3 with counts
// 2 and 3 gives the second control of the second section.
ReportControl& Report::controlMember(int member)
{
    int index = member - FirstControlMember;
    if (index >= 0) {
        for (ReportSection& s : sections_) {
            if (index < int(s.controls.size())) {
                return s.controls[std::size_t(index)];
            }
            index -= int(s.controls.size());
        }
    }
    notFound();
}

// Only the left and right margins can be set this way; any other member raises
// InvalidProcedureCall.
void Report::setMarginMember(int member, float twips)
{
    if (member == LeftMarginMember) {
        setLeftMargin(twips);
    } else if (member == RightMarginMember) {
        setRightMargin(twips);
    } else {
        throw VbException(vberr::InvalidProcedureCall);
    }
}

void Report::onFormat(const QString& sectionName, std::function<void()> handler)
{
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (sections_[i].name.compare(sectionName, Qt::CaseInsensitive) == 0) {
            format_[i] = std::move(handler);
            return;
        }
    }
    notFound();
}

void Report::formatSection(ReportSection& s)
{
    // The index comes from the address, so s must be an element of sections_ itself and not a
    // copy.
    const std::size_t index = std::size_t(&s - sections_.data());
    if (format_[index]) {
        format_[index]();
    }
}

double Report::bottomLimit() const
{
    // margins_[3] is the bottom margin. The footer's height is taken off even when the footer is
    // hidden: with a 1440-twip margin and a 720-twip footer the limit is PaperHeight - 2160.
    double limit = PaperHeight - margins_[3];
    const int footer = sectionIndexOf(sections_, ReportSectionType::PageFooter);
    if (footer >= 0) {
        limit -= sections_[std::size_t(footer)].height;
    }
    return limit;
}

void Report::openPage()
{
    pages_.emplace_back();
    pageOpen_ = true;
    // A new page starts at the top margin, margins_[2], with no header space reserved and no band
    // placed.
    y_ = margins_[2];
    headerSlot_ = false;
    bandsOnPage_ = 0;
}

void Report::appendBand(const ReportSection& s, double top)
{
    ReportPage& page = pages_.back();
    // Each control is moved by the left margin and the band's top.
    const int dx = int(std::lround(margins_[0]));
    const int dy = int(std::lround(top));
    for (const ReportControl& c : s.controls) {
        if (!c.visible) {
            continue;
        }
        ReportPage::Item item{s.name, c};
        item.control.left += dx;
        item.control.top += dy;
        // A line's width and height are moved as well, since for a line they hold coordinates of
        // the far end.
        if (c.kind == ReportControlKind::Line) {
            item.control.width += dx;
            item.control.height += dy;
        }
        page.items.push_back(std::move(item));
    }
}

void Report::placeBand(const ReportSection& s)
{
    if (!pageOpen_) {
        openPage();
    }
    // The page header takes its slot under whatever opened the page (the
    // report header on the first page).
    const int header = sectionIndexOf(sections_, ReportSectionType::PageHeader);
    // The first band that is not the report header reserves the page header's space at the current
    // height; a hidden header reserves none, but headerTop_ is still recorded for the close.
    if (!headerSlot_ && s.type != ReportSectionType::ReportHeader) {
        headerSlot_ = true;
        headerTop_ = y_;
        if (header >= 0 && sections_[std::size_t(header)].visible) {
            y_ += sections_[std::size_t(header)].height;
        }
    }
    // A band that does not fit moves on to the next page, unless the page
    // holds no band yet (it would not fit on any page).
    if (y_ + s.height > bottomLimit() && bandsOnPage_ > 0) {
        // The page that closes shows its header as it stood before this
        // band was formatted.
        const int index = sectionIndexOf(sections_, ReportSectionType::PageHeader);
        // The swap back makes the header as the handler left it apply to the next page.
        if (index >= 0 && headerBefore_) {
            std::swap(sections_[std::size_t(index)], *headerBefore_);
            closePage();
            std::swap(sections_[std::size_t(index)], *headerBefore_);
        } else {
            closePage();
        }
        openPage();
        // Placed again on the fresh page; there bandsOnPage_ is 0, so it is never moved a second
        // time.
        placeBand(s);
        return;
    }
    appendBand(s, y_);
    ++bandsOnPage_;
    y_ += s.height;
}

void Report::closePage()
{
    if (!pageOpen_) {
        return;
    }
    // Header and footer run their format handlers only here, once per closed page, so they see the
    // state after the page's last band.
    auto draw = [&](int index, double top) {
        if (index < 0) {
            return;
        }
        ReportSection& s = sections_[std::size_t(index)];
        formatSection(s);
        if (s.visible) {
            appendBand(s, top);
        }
    };
    // When no band reserved the header slot, the header goes at the current height, under whatever
    // was placed.
    if (!headerSlot_) {
        headerTop_ = y_;
    }
    draw(sectionIndexOf(sections_, ReportSectionType::PageHeader), headerTop_);
    // The footer sits at bottomLimit, just above the bottom margin.
    draw(sectionIndexOf(sections_, ReportSectionType::PageFooter), bottomLimit());
    pageOpen_ = false;
}

void Report::runSection(int index)
{
    if (index < 0) {
        return;
    }
    ReportSection& s = sections_[std::size_t(index)];
    formatSection(s);
    if (s.visible) {
        placeBand(s);
    }
}

void Report::run()
{
    // Resetting the page state lets run be called again on the same report.
    pages_.clear();
    pageOpen_ = false;
    runError_ = {};
    headerBefore_.reset();
    if (reportStart_) {
        reportStart_();
    }
    openPage();
    runSection(sectionIndexOf(sections_, ReportSectionType::ReportHeader));

    const int detail = sectionIndexOf(sections_, ReportSectionType::Detail);
    if (detail >= 0) {
        ReportSection& s = sections_[std::size_t(detail)];
        for (int band = 0;; ++band) {
            // The error is recorded, not thrown, so the pages made so far stay; showReport raises
            // it after presenting.
            if (band >= MaxDetailBands) {
                runError_ = VbError{EndlessRunError, QStringLiteral("The report does not end")};
                break;
            }
            // The detail band is placed only when its handler sets again_, so the last format
            // call, which leaves it false, adds no band.
            again_ = false;
            const int header = sectionIndexOf(sections_, ReportSectionType::PageHeader);
            if (header >= 0) {
                // A copy taken before formatting, for placeBand to show on a page that closes
                // because of this band.
                headerBefore_ = sections_[std::size_t(header)];
            }
            formatSection(s);
            if (!again_) {
                break;
            }
            if (s.visible) {
                placeBand(s);
            }
        }
    }
    // Cleared so that a page break caused by the report footer uses the current header.
    headerBefore_.reset();
    runSection(sectionIndexOf(sections_, ReportSectionType::ReportFooter));
    closePage();
}

void Report::paintPage(QPainter& painter, const ReportPage& page)
{
    QPaintDevice* device = painter.device();
    // Twips are 1/1440 inch: at 300 dpi sx is about 0.208, so 1440 twips become 300 pixels.
    const double sx = device->logicalDpiX() / 1440.0;
    const double sy = device->logicalDpiY() / 1440.0;
    auto rect = [&](const ReportControl& c) {
        return QRectF(c.left * sx, c.top * sy, c.width * sx, c.height * sy);
    };
    QPen pen(Qt::black);
    // Lines and borders are 15 twips wide on any device.
    pen.setWidthF(15 * sx);
    pen.setCapStyle(Qt::FlatCap);
    painter.save();
    for (const ReportPage::Item& item : page.items) {
        const ReportControl& c = item.control;
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        switch (c.kind) {
        case ReportControlKind::Line:
            painter.drawLine(QPointF(c.X1() * sx, c.Y1() * sy), QPointF(c.X2() * sx, c.Y2() * sy));
            // Lines and shapes skip the border drawing below.
            continue;
        case ReportControlKind::Shape:
            painter.drawRect(rect(c));
            continue;
        case ReportControlKind::Image:
            if (!c.picture.isNull()) {
                painter.drawImage(rect(c), c.picture);
            }
            break;
        case ReportControlKind::Label:
        case ReportControlKind::Field:
            if (!c.text.isEmpty()) {
                QFont font = c.font.toQFont();
                font.setStyleStrategy(QFont::PreferDefault);
                painter.setFont(font);
                painter.drawText(rect(c), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, c.text);
            }
            break;
        case ReportControlKind::RichText:
            break;
        }
        const QRectF r = rect(c);
        // The four border flags stand for top, left, right and bottom, in that order.
        if (c.borders[0]) {
            painter.drawLine(r.topLeft(), r.topRight());
        }
        if (c.borders[1]) {
            painter.drawLine(r.topLeft(), r.bottomLeft());
        }
        if (c.borders[2]) {
            painter.drawLine(r.topRight(), r.bottomRight());
        }
        if (c.borders[3]) {
            painter.drawLine(r.bottomLeft(), r.bottomRight());
        }
    }
    painter.restore();
}

QImage Report::renderPage(int index, int dpi) const
{
    // Sized from the paper in twips: a width of 11906 twips at 144 dpi gives 1191 pixels.
    const int w = int(std::lround(PaperWidth * dpi / 1440.0));
    const int h = int(std::lround(PaperHeight * dpi / 1440.0));
    QImage image(w, h, QImage::Format_RGB32);
    // Dots per metre are the dpi divided by 0.0254: 96 dpi gives 3780.
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    // An index outside the pages throws std::out_of_range.
    paintPage(painter, pages_.at(std::size_t(index)));
    return image;
}

void Report::writePdf(const QString& path) const
{
    // Formed in memory and written through a temporary file, so a failed
    // write keeps an earlier file of the name and tells its cause.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // A4 with no margins at 600 dpi, so twip positions map straight onto the paper from its
        // corner.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setResolution(600);
        writer.setCreator(QString(ProgramName));
        writer.setTitle(layout_.name);
        QPainter painter;
        if (!painter.begin(&writer)) {
            throw VbException(vberr::PathFileAccessError);
        }
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            // Every page but the first needs a new PDF page first.
            if (i > 0) {
                writer.newPage();
            }
            paintPage(painter, pages_[i]);
        }
        if (!painter.end()) {
            throw VbException(vberr::PathFileAccessError);
        }
    }
    saveBytes(bytes, path);
}

QStringList Report::textDump() const
{
    QStringList lines;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        for (const ReportPage::Item& item : pages_[i].items) {
            const ReportControl& c = item.control;
            if (c.kind != ReportControlKind::Label && c.kind != ReportControlKind::Field) {
                continue;
            }
            // Each line is the page number counted from 1, the section name, the control name and
            // the text, parted by spaces.
            lines << QStringLiteral("%1 %2 %3 %4").arg(i + 1).arg(item.section, c.name, c.text);
        }
    }
    return lines;
}

void showReport(Report& report, ReportPresenter& presenter)
{
    // The printer name is handed over before the presenter shows the report; a run error is raised
    // only after it has been shown.
    report.setPrinterDeviceName(presenter.printerName());
    presenter.show(report);
    if (report.runError().isSet()) {
        throw VbException(report.runError());
    }
}

} // namespace strevant::platform
