#pragma once

// The print commands of the File menu: the easy report and its two older
// forms (one routine driven by the variant table), and the one-test result
// sheet with its menu items.

#include "reports/reportcontext.h"

#include <QtGlobal>

#include <functional>

namespace strevant::platform {
class ReportPresenter;
}

namespace strevant::core {
class ModuData;
}

namespace strevant::device {
struct SampleStore;
}

namespace strevant::results {
class ResultListView;
}

namespace strevant::records {
struct TestFileState;
}

namespace strevant::reports {

class ChartPort;
class SelPrint;
class SimpleReport;
class ResultSheet;

struct PrintBindings {
    ReportContext context;
    const device::SampleStore& store; // SampleCount
    SelPrint& selection;
    results::ResultListView& listvResult;
    ChartPort& chart;
    core::ModuData& journal; // InOperateRec
    platform::ReportPresenter& presenter;
    const records::TestFileState& files; // CurrentTestDate
    // The main window's test-name label labinfo.
    std::function<QString()> testName;
    // The value format of the live values (ValueFormat).
    std::function<QString()> valueFormat;
};

class PrintCommands {
public:
    enum class Variant { EasyReport, AllData, OlderEasy };

    // What each variant does.
    struct Steps {
        const char* name;           // in its error report
        bool needsReopenedTests;    // returns when QovFileNumer is 0
        bool countsHeadings;        // qovPrintNumber from 0, counting the headings written
        bool showsHeadings;         // headings made visible
        bool resultsAsLoadDisp;     // the results tab printed as view 1
        bool takesPictures;         // imgshape and imgBak
        bool hidesChart;            // imgshape, imgBak and labTital hidden
        bool pageCount;             // member 245
        bool marksEasyReport;       // QovActivereport 20
    };
    static const Steps& steps(Variant variant);

    explicit PrintCommands(const PrintBindings& bindings);
    ~PrintCommands();

    // File, Print, easy report.
    void menuFileEasyPrint_Click() { print(Variant::EasyReport); }
    void testmenuFileBar_Click() { print(Variant::AllData); }
    void qovmenuFileEasyPrint_Click() { print(Variant::OlderEasy); }
    void qovmenuFilePrintSel_Click();
    // The print items: 0 and 1 the result sheet, 2 the all-data print.
    void menuFilePrintSel_Click(qint16 Index);
    // File, print settings: the selection window, shown modally.
    void menuFilePrintSet_Click();

    void print(Variant variant);

    // Member 245 of the all-data print for N list rows.
    static qint32 pageCount(qint32 rows);

    // The report of the last print, for tests.
    const SimpleReport* lastReport() const { return report_.get(); }
    const ResultSheet* lastSheet() const { return sheet_.get(); }

private:
    bool selectionFirst();

    PrintBindings b_;
    std::unique_ptr<SimpleReport> report_;
    std::unique_ptr<ResultSheet> sheet_;
};

} // namespace strevant::reports
