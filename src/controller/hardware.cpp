/*
 * Builds the hardware parameter window from fixed tables of twip positions and keeps its widgets
 * in step with a HardwareForm model driven by HardwareEditor. Widgets are registered by object
 * name in controls_. User edits flow from the widgets into form_, and form_'s changed signal
 * pushes state back into the widget of that name. The constructor builds the controls before bind
 * connects them, then sets the captions from the text section, and runs the editor's Form_Load
 * last, when every widget exists and is connected. Closing runs Form_Unload before accepting.
 */
#include "controller/hardware.h"

#include "core/modulesub.h"
#include "platform/controlhost.h"
#include "platform/controls.h"
#include "platform/deferrederror.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <array>

namespace strevant::controller {

namespace {

// Box becomes a text box, and Combo becomes an editable combo box that inserts nothing on Enter.
enum class Kind { Box, Combo };

// Geometry in twips relative to the parent, which names an entry of Frames.
struct Place {
    const char* control;
    const char* parent;
    int left;
    int top;
    int width;
    int height;
    Kind kind;
};

// Heights in twips; combos and the Frame5 boxes are 60 twips shorter than the other boxes.
constexpr int BoxHeight = 375;
constexpr int ComboHeight = 315;
constexpr int SmallBoxHeight = 315;

// A control with a caption of its own: a frame or a button, in the window
// ("" as parent) or in a frame.
struct CaptionedPlace {
    const char* name;
    const char* parent;
    const char* key;
    int left;
    int top;
    int width;
    int height;
};

// Frame1 must come before Frames 2 to 4, because parentOf looks a parent up among the widgets
// already created.
constexpr std::array<CaptionedPlace, 5> Frames{{
    {"Frame1", "", "Ctr1", 240, 240, 9735, 10095},
    {"Frame2", "Frame1", "Ctr2", 240, 240, 9255, 3855},
    {"Frame3", "Frame1", "Ctr3", 240, 4200, 9255, 2775},
    {"Frame4", "Frame1", "Ctr4", 240, 7080, 9255, 2895},
    {"Frame5", "", "Ctr23", 10200, 240, 3375, 7815},
}};

// Every control named by HardwareEditor::controlLabels or by Units must appear here, because the
// result of placeOf is dereferenced directly.
constexpr std::array<Place, 37> Controls{{
    {"Text1", "Frame2", 1440, 480, 2055, BoxHeight, Kind::Box},
    {"Text2", "Frame2", 1440, 960, 2055, BoxHeight, Kind::Box},
    {"Text3", "Frame2", 1440, 1440, 2055, BoxHeight, Kind::Box},
    {"Text4", "Frame2", 1440, 1920, 2055, BoxHeight, Kind::Box},
    {"Text5", "Frame2", 1440, 2400, 2055, BoxHeight, Kind::Box},
    {"Text6", "Frame2", 1440, 2880, 2055, BoxHeight, Kind::Box},
    {"Text14", "Frame2", 1440, 3360, 2055, BoxHeight, Kind::Box},
    {"Text7", "Frame2", 5040, 1800, 2055, BoxHeight, Kind::Box},
    {"Text8", "Frame2", 5040, 2280, 2055, BoxHeight, Kind::Box},
    {"Text9", "Frame2", 5040, 2760, 2055, BoxHeight, Kind::Box},
    {"Text18", "Frame2", 5040, 3240, 2055, BoxHeight, Kind::Box},
    {"ComMachine", "Frame3", 1440, 360, 1575, ComboHeight, Kind::Combo},
    {"Text11", "Frame3", 1440, 840, 1575, BoxHeight, Kind::Box},
    {"LoadGain", "Frame3", 1440, 1320, 1575, ComboHeight, Kind::Combo},
    {"Comchannel2", "Frame3", 1440, 1800, 1575, ComboHeight, Kind::Combo},
    {"Comchannel3", "Frame3", 1440, 2280, 1575, ComboHeight, Kind::Combo},
    {"Text12", "Frame3", 5640, 360, 1695, BoxHeight, Kind::Box},
    {"Text10", "Frame3", 5640, 840, 1695, BoxHeight, Kind::Box},
    {"AdFilter", "Frame3", 5640, 1320, 1695, ComboHeight, Kind::Combo},
    {"Text38", "Frame3", 5640, 1680, 1695, BoxHeight, Kind::Box},
    {"ComAd", "Frame4", 1440, 360, 1575, ComboHeight, Kind::Combo},
    {"Text23", "Frame4", 1440, 2280, 2655, BoxHeight, Kind::Box},
    {"Text24", "Frame5", 1200, 360, 1455, SmallBoxHeight, Kind::Box},
    {"Text25", "Frame5", 1200, 840, 1455, SmallBoxHeight, Kind::Box},
    {"Text26", "Frame5", 1200, 1320, 1455, SmallBoxHeight, Kind::Box},
    {"Text27", "Frame5", 1200, 1800, 1455, SmallBoxHeight, Kind::Box},
    {"Text28", "Frame5", 1200, 2280, 1455, SmallBoxHeight, Kind::Box},
    {"Text29", "Frame5", 1200, 2760, 1455, SmallBoxHeight, Kind::Box},
    {"Text30", "Frame5", 1200, 3240, 1455, SmallBoxHeight, Kind::Box},
    {"Text31", "Frame5", 1200, 3720, 1455, SmallBoxHeight, Kind::Box},
    {"Text32", "Frame5", 1200, 4200, 1455, SmallBoxHeight, Kind::Box},
    {"Text33", "Frame5", 1200, 4560, 1455, SmallBoxHeight, Kind::Box},
    {"Text34", "Frame5", 1200, 5040, 1455, SmallBoxHeight, Kind::Box},
    {"Text35", "Frame5", 1200, 5520, 1455, SmallBoxHeight, Kind::Box},
    {"Text36", "Frame5", 1200, 6000, 1455, SmallBoxHeight, Kind::Box},
    {"Text37", "Frame5", 1200, 6360, 1455, SmallBoxHeight, Kind::Box},
    {"ComLoadcell", "Frame5", 1200, 6840, 1455, ComboHeight, Kind::Combo},
}};

// Buttons with "" as parent sit in the window's right-hand area; Command5 and Command6 sit inside
// Frame5.
constexpr std::array<CaptionedPlace, 7> Buttons{{
    {"Command1", "", "Ctr17", 10200, 8280, 1455, 495},
    {"Command3", "", "Ctr19", 11880, 8280, 1335, 495},
    {"Command2", "", "Ctr18", 10200, 9000, 1455, 495},
    {"Command7", "", "Ctr76", 11880, 9000, 1335, 495},
    {"Command4", "", "Ctr20", 11880, 9720, 1335, 495},
    {"Command5", "Frame5", "Ctr63", 240, 7320, 1095, 375},
    {"Command6", "Frame5", "Ctr64", 1920, 7320, 1095, 375},
}};

// The unit labels, right of the force boxes.
constexpr std::array<std::pair<const char*, const char*>, 6> Units{{
    {"Label39", "Text25"}, {"Label40", "Text27"}, {"Label41", "Text29"},
    {"Label42", "Text31"}, {"Label43", "Text33"}, {"Label44", "Text35"},
}};

// Every unit label starts at this left, right of the Frame5 boxes that end at 2655.
constexpr int UnitLeft = 2760;
constexpr int LabelGap = 60;
constexpr int LabelLeft = 120;     // in a frame's left column
constexpr int LabelHeight = 420;  // room for a caption on two lines
constexpr int RightLabelOffset = 1485; // a right-hand column's label starts this far left of its control

QString latin(const char* s) { return QString::fromLatin1(s); }

// Linear search by name; it returns nullptr when the name is not in Controls.
const Place* placeOf(const QString& control)
{
    for (const Place& p : Controls) {
        if (control == QLatin1StringView(p.control)) {
            return &p;
        }
    }
    return nullptr;
}

} // namespace

// The services are both copied into services_ and moved into the editor. Widgets are built and
// connected before Form_Load, so every change the load makes reaches a widget.
Hardware::Hardware(HardwareServices services, QWidget* parent)
    : QWidget(parent, Qt::Window), services_(services), editor_(form_, std::move(services))
{
    buildControls();
    bind();
    setCaptions();
    editor_.Form_Load();
}

Hardware::~Hardware() = default;

void Hardware::buildControls()
{
    setObjectName(QStringLiteral("Hardware"));
    setFont(platform::ControlFont{}.toQFont());
    // The restored size is set before maximising, so leaving the maximised state returns to
    // RestoredWidth by RestoredHeight.
    resize(platform::twipsRect(0, 0, RestoredWidth, RestoredHeight).size());
    setWindowState(Qt::WindowMaximized);

    // The window registers under its own name, so the form can address it like any control.
    controls_.insert(QStringLiteral("Hardware"), this);
    // An empty parent name means the window itself; any other name is looked up among the widgets
    // already inserted.
    const auto parentOf = [this](const char* name) {
        return name[0] == '\0' ? static_cast<QWidget*>(this) : controls_.value(latin(name));
    };
    for (const CaptionedPlace& f : Frames) {
        controls_.insert(latin(f.name), platform::addFrame(parentOf(f.parent), latin(f.name), QString(),
                                                           platform::twipsRect(f.left, f.top, f.width, f.height)));
    }
    for (const Place& p : Controls) {
        const QString name = latin(p.control);
        const QRect rect = platform::twipsRect(p.left, p.top, p.width, p.height);
        QWidget* w = nullptr;
        if (p.kind == Kind::Box) {
            w = platform::addTextBox(parentOf(p.parent), name, rect);
        } else {
            auto* combo = new QComboBox(parentOf(p.parent));
            combo->setObjectName(name);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setGeometry(rect);
            w = combo;
        }
        controls_.insert(name, w);
    }
    for (const HardwareEditor::ControlLabel& l : HardwareEditor::controlLabels()) {
        const Place* p = placeOf(latin(l.control));
        // Left of its control: from the frame's left edge, or from the middle
        // of the frame for the right-hand column.
        const int left = p->left >= 5000 ? p->left - RightLabelOffset : LabelLeft;
        // Text7 at 5040 gives left 5040 - 1485 = 3555 and width 5040 - 60 - 3555 = 1425. Text1 at
        // 1440 gives left 120 and width 1440 - 60 - 120 = 1260.
        const int width = p->left - LabelGap - left;
        controls_.insert(latin(l.label),
                         platform::addLabel(parentOf(p->parent), latin(l.label), QString(),
                                            platform::twipsRect(left, p->top + 45, width, LabelHeight)));
    }
    for (const auto& [label, box] : Units) {
        const Place* p = placeOf(latin(box));
        // Each unit label sits on the row of its force box, 30 twips lower, and shows kg.
        controls_.insert(latin(label), platform::addLabel(parentOf(p->parent), latin(label), QStringLiteral("kg"),
                                                          platform::twipsRect(UnitLeft, p->top + 30, 500, 300)));
    }
    for (const CaptionedPlace& b : Buttons) {
        controls_.insert(latin(b.name), platform::addButton(parentOf(b.parent), latin(b.name), QString(),
                                                            platform::twipsRect(b.left, b.top, b.width, b.height)));
    }
    // The progress bar runs from 0 to 100 below Frame1 and across its width, and changes only
    // through showControl.
    auto* bar = new QProgressBar(this);
    bar->setObjectName(QString::fromLatin1(HardwareForm::ProgressBar));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setGeometry(platform::twipsRect(240, 10320, 9735, 255));
    controls_.insert(bar->objectName(), bar);

    // The static_cast holds because Text23 is a Box in Controls. The style sets the masking
    // character to code point 42, an asterisk.
    auto* code = static_cast<QLineEdit*>(controls_.value(QStringLiteral("Text23")));
    code->setEchoMode(QLineEdit::Password);
    code->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    // Designed disabled; nothing enables it.
    controls_.value(QStringLiteral("Command2"))->setEnabled(false);
}

void Hardware::setCaptions()
{
    // Captions come from HardwareSection of the text module, while the kg unit texts stay fixed.
    const auto tr = [this](const char* key) {
        return services_.texts.loadStr(latin(HardwareSection), latin(key));
    };
    setWindowTitle(tr("Ctr24"));
    for (const CaptionedPlace& f : Frames) {
        static_cast<QGroupBox*>(controls_.value(latin(f.name)))->setTitle(tr(f.key));
    }
    for (const HardwareEditor::ControlLabel& l : HardwareEditor::controlLabels()) {
        static_cast<QLabel*>(controls_.value(latin(l.label)))->setText(tr(l.key));
    }
    for (const auto& unit : Units) {
        static_cast<QLabel*>(controls_.value(latin(unit.first)))->setText(QStringLiteral("kg"));
    }
    for (const CaptionedPlace& b : Buttons) {
        static_cast<QPushButton*>(controls_.value(latin(b.name)))->setText(tr(b.key));
    }
}

void Hardware::bind()
{
    // Model to view: each changed name redraws only that widget, and a focus request for a name
    // without a widget is ignored.
    connect(&form_, &HardwareForm::changed, this, [this](const QString& control) { showControl(control); });
    connect(&form_, &HardwareForm::focusWanted, this, [this](const QString& control) {
        if (QWidget* w = controls_.value(control)) {
            w->setFocus();
        }
    });
    for (const Place& p : Controls) {
        const QString name = latin(p.control);
        if (p.kind == Kind::Box) {
            auto* box = static_cast<QLineEdit*>(controls_.value(name));
            // textEdited fires only on typing, not on setText, so updates made by showControl do
            // not echo back into the form.
            connect(box, &QLineEdit::textEdited, this, [this, name](const QString& text) {
                form_.setText(name, text);
            });
            // The window filters each text box so that focus loss on Text14 and Text18 reaches the
            // editor.
            box->installEventFilter(this);
        } else {
            auto* combo = static_cast<QComboBox*>(controls_.value(name));
            connect(combo, &QComboBox::editTextChanged, this, [this, name](const QString& text) {
                // syncing_ blocks the signals that showControl's own clear, addItems and
                // setEditText emit, so only user changes reach the form.
                if (!syncing_) {
                    form_.setComboText(name, text);
                }
            });
            connect(combo, &QComboBox::activated, this, [this, name](int index) {
                if (!syncing_) {
                    form_.setListIndex(name, index);
                }
            });
        }
    }
    const auto button = [this](const char* name) { return static_cast<QPushButton*>(controls_.value(latin(name))); };
    // Command1 and Command4 open an error scope here, while the other buttons call their editor
    // handlers directly.
    connect(button("Command1"), &QPushButton::clicked, this, [this] {
        platform::ErrorScope err(services_.prompts, QStringLiteral("Command1_Click"));
        editor_.Read162Data();
    });
    connect(button("Command2"), &QPushButton::clicked, this, [this] { editor_.Command2_Click(); });
    connect(button("Command3"), &QPushButton::clicked, this, [this] { editor_.Command3_Click(); });
    connect(button("Command4"), &QPushButton::clicked, this, [this] {
        platform::ErrorScope err(services_.prompts, QStringLiteral("Command4_Click"));
        close();
    });
    connect(button("Command5"), &QPushButton::clicked, this, [this] { editor_.Command5_Click(); });
    connect(button("Command6"), &QPushButton::clicked, this, [this] { editor_.Command6_Click(); });
    connect(button("Command7"), &QPushButton::clicked, this, [this] { editor_.Command7_Click(); });
}

void Hardware::showControl(const QString& control)
{
    // Names without a widget are ignored, and visibility is applied first for every kind of
    // widget.
    QWidget* w = controls_.value(control);
    if (w == nullptr) {
        return;
    }
    w->setVisible(form_.isVisible(control));
    if (auto* bar = qobject_cast<QProgressBar*>(w)) {
        bar->setValue(form_.progress());
    } else if (auto* box = qobject_cast<QLineEdit*>(w)) {
        // The text is set only when it differs, which avoids resetting a box that already shows
        // it, such as one being typed in.
        if (box->text() != form_.text(control)) {
            box->setText(form_.text(control));
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        syncing_ = true;
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i) {
            shown << combo->itemText(i);
        }
        // The list is rebuilt only when its items differ. A negative index keeps the current
        // selection. The edit text is compared last because setCurrentIndex replaces it.
        if (shown != form_.items(control)) {
            combo->clear();
            combo->addItems(form_.items(control));
        }
        const int index = form_.listIndex(control);
        if (index >= 0) {
            combo->setCurrentIndex(index);
        }
        if (combo->currentText() != form_.comboText(control)) {
            combo->setEditText(form_.comboText(control));
        }
        syncing_ = false;
    }
}

bool Hardware::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched->objectName() == QLatin1StringView("Text14")) {
            editor_.Text14_LostFocus();
        } else if (watched->objectName() == QLatin1StringView("Text18")) {
            editor_.Text18_LostFocus();
        }
    }
    // The event is never consumed, so the box still handles its own focus loss.
    return QWidget::eventFilter(watched, event);
}

void Hardware::closeEvent(QCloseEvent* event)
{
    // Every close passes here, whether from Command4's close() or the title bar, and the close is
    // always accepted after Form_Unload.
    editor_.Form_Unload();
    event->accept();
}

} // namespace strevant::controller
