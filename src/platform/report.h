#pragma once

// The report engine: a report built from its layout (sections of controls
// placed in twips), filled and moved by the program at run time, formatted
// into pages by the report-start and section-format events, and painted onto
// any paint device (preview, printer, PDF, image).

#include "platform/controlhost.h"
#include "platform/screenunits.h"
#include "platform/vberrors.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtGlobal>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QPainter;
class QPaintDevice;

namespace strevant::platform {

enum class ReportControlKind { Label, Field, Line, Shape, Image, RichText };

// Section types as the layout stores them.
enum class ReportSectionType { ReportHeader = 0, ReportFooter = 1, PageHeader = 2, PageFooter = 3, Detail = 6 };

// One control of a layout, and the control of a built report (the same
// value: a built report starts from a copy of its layout). A line keeps its
// end points in left/top (X1, Y1) and width/height (X2, Y2).
struct ReportControl {
    ReportControlKind kind = ReportControlKind::Label;
    QString name;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool visible = true;
    QString text; // caption of a label, text of a field, content of a rich-text box
    std::array<int, 4> borders{}; // top, left, right, bottom: 0 none, 1 solid
    OleColor backColor = 0xFFFFFF;
    OleColor foreColor = 0x000000;
    ControlFont font;
    QString outputFormat; // carried, not applied
    int lineStyle = 1;    // carried; lines print solid
    QImage picture;

    // Values a stored layout carries that the engine does not use; kept so
    // that a layout written again stores them unchanged.
    struct Stored {
        bool valueIsText = false; // the stored value: empty, or a (possibly empty) text
        QString value;
        quint16 textStyle = 0;    // labels and fields: after the text colour
        quint32 fieldKind = 0;    // fields: after the font block
        qint16 fieldMark = 0;     // fields: the flag that follows
        friend bool operator==(const Stored&, const Stored&) = default;
    } stored;

    int X1() const { return left; }
    int Y1() const { return top; }
    int X2() const { return width; }
    int Y2() const { return height; }
    void setX1(int x) { left = x; }
    void setX2(int x) { width = x; }
};

struct ReportSection {
    QString name;
    ReportSectionType type = ReportSectionType::Detail;
    int height = 0;
    bool visible = true;
    std::vector<ReportControl> controls;
    qint16 storedFlag = -1; // carried, not used
};

// What a report is built from.
struct ReportLayout {
    QString name;
    std::vector<ReportSection> sections; // report header, page header, detail, page footer, report footer
    int printWidth = 0;
    QString reportText;
    // Left, right, top, bottom, in twips.
    std::array<float, 4> margins{1440, 1440, 1440, 1440};
    // The report window: place and size in twips, caption (empty: the
    // application's name).
    QRect windowPlace;
    QString caption;

    // Carried from the stored layout, not used by the engine.
    QUuid layoutId;
    QUuid secondId;
    quint32 trailerFlag = 1;
    quint16 trailerCode = 8;
    std::vector<std::pair<quint8, quint8>> windowBytes; // one-byte window properties by code
    QByteArray windowIcon;                              // an icon file
};

// A laid-out page: the controls that print, placed on the paper (twips from
// its top-left corner), in drawing order.
struct ReportPage {
    struct Item {
        QString section;
        ReportControl control; // left/top (and a line's ends) on the paper
    };
    std::vector<Item> items;
};

// A built report. Sections and controls are reached by name (no case), by
// member number (sections 4000 to 4004, controls from 4005 on in stored
// order) or by their number within a section.
class Report {
public:
    static constexpr int FirstSectionMember = 4000;
    static constexpr int FirstControlMember = 4005;
    // A4 portrait.
    static constexpr int PaperWidth = 11906;
    static constexpr int PaperHeight = 16838;
    // Detail bands one showing may format before it is stopped.
    static constexpr int MaxDetailBands = 200000;
    // The error of a stopped run.
    static constexpr int EndlessRunError = 17;

    explicit Report(const ReportLayout& layout);

    const QString& name() const { return layout_.name; }
    const ReportLayout& layout() const { return layout_; }

    ReportSection& section(const QString& name);
    ReportSection& section(int index) { return sections_.at(std::size_t(index)); }
    const std::vector<ReportSection>& sections() const { return sections_; }
    ReportControl& control(const QString& name);
    // Control number index of a section ("a section's controls by number").
    ReportControl& control(const QString& sectionName, int index);
    bool hasControl(const QString& name) const;
    // Member numbers: 4000 to 4004 the sections, 4005 on the controls.
    int memberNumber(const QString& name) const;
    ReportSection& sectionMember(int member);
    ReportControl& controlMember(int member);

    // Page margins as the report's members: 49 left, 47 right; top and
    // bottom by name.
    float LeftMargin() const { return margins_[0]; }
    float RightMargin() const { return margins_[1]; }
    float TopMargin() const { return margins_[2]; }
    float BottomMargin() const { return margins_[3]; }
    void setLeftMargin(float twips) { margins_[0] = twips; }
    void setRightMargin(float twips) { margins_[1] = twips; }
    void setTopMargin(float twips) { margins_[2] = twips; }
    void setBottomMargin(float twips) { margins_[3] = twips; }
    void setMarginMember(int member, float twips);
    static constexpr int LeftMarginMember = 49;
    static constexpr int RightMarginMember = 47;

    // Member 245: kept, prints nothing.
    qint32 member245() const { return member245_; }
    void setMember245(qint32 value) { member245_ = value; }

    // The printer's device name as the printer lookup gave it when the
    // report was handed to its showing ("" for none).
    const QString& printerDeviceName() const { return printer_; }
    void setPrinterDeviceName(const QString& name) { printer_ = name; }

    // Events: the report start, and a section's format (by section name).
    void onReportStart(std::function<void()> handler) { reportStart_ = std::move(handler); }
    void onFormat(const QString& sectionName, std::function<void()> handler);

    // Asked by a Detail format event: the band prints as it stands and the
    // event is run once more.
    void formatAgain() { again_ = true; }

    // Runs the report start once, then the sections, into pages. Every run
    // starts from the controls as they stand. A run that formats more than
    // MaxDetailBands detail bands is stopped: the pages so far are kept and
    // runError() holds EndlessRunError.
    void run();
    const std::vector<ReportPage>& pages() const { return pages_; }
    const VbError& runError() const { return runError_; }

    // Paints one page on a painter whose device has the page's full paper
    // area at its origin.
    static void paintPage(QPainter& painter, const ReportPage& page);
    // Renders a page to an image at the given resolution (dots per inch).
    QImage renderPage(int index, int dpi) const;
    // Writes every page into a PDF file, keeping an earlier file of the name
    // when it cannot be written. Throws VbException as saveReplacing does.
    void writePdf(const QString& path) const;

    // One line per printed text, for tests: "page N section name text".
    QStringList textDump() const;

private:
    void formatSection(ReportSection& s);
    void runSection(int index);
    void placeBand(const ReportSection& s);
    void appendBand(const ReportSection& s, double top);
    void openPage();
    void closePage();
    double bottomLimit() const;

    ReportLayout layout_;
    std::vector<ReportSection> sections_;
    std::array<float, 4> margins_;
    qint32 member245_ = 0;
    QString printer_;
    std::function<void()> reportStart_;
    std::vector<std::function<void()>> format_;
    bool again_ = false;

    std::vector<ReportPage> pages_;
    bool pageOpen_ = false;
    double y_ = 0;          // next band's top on the page
    double headerTop_ = 0;  // page header's place on the open page
    bool headerSlot_ = false;
    int bandsOnPage_ = 0;
    std::optional<ReportSection> headerBefore_; // before the detail band being placed
    VbError runError_;
};

// Shows a report and tells the printer: the seam between the reports and the
// windows. The program's presenter shows the modal preview; tests keep a
// stand-in.
class ReportPresenter {
public:
    virtual ~ReportPresenter() = default;
    // The default printer's device name, "" when there is none.
    virtual QString printerName() const = 0;
    // Formats the report (Report::run) and shows its pages modally; returns
    // when the operator has closed the window.
    virtual void show(Report& report) = 0;
};

// Formats the report on each showing and keeps a text dump of the pages.
class ReportPresenterStandIn : public ReportPresenter {
public:
    QString printerName() const override { return printer; }
    void show(Report& report) override
    {
        report.run();
        ++shown;
        lastDump = report.textDump();
        lastPages = int(report.pages().size());
        if (onShow) {
            onShow(report);
        }
    }

    QString printer = QStringLiteral("Office printer");
    int shown = 0;
    int lastPages = 0;
    QStringList lastDump;
    std::function<void(Report&)> onShow;
};

// Shows a report: the printer lookup first (into the report's device name),
// then the presenter's showing. A stopped run is thrown as VbException after
// the window has closed.
void showReport(Report& report, ReportPresenter& presenter);

} // namespace strevant::platform
