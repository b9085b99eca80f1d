/*
 * Builds the print selection dialog at fixed positions and keeps it a mirror of one SelPrint.
 * refresh copies the selection's state into every control, and each control's operator signal
 * calls the matching SelPrint setter. The constructor registers refresh as the selection's change
 * callback, so setters that cascade (ticks, presets, defaults) redraw the whole dialog. The
 * destructor removes that callback again. refreshing_ silences the two handlers whose signals also
 * fire on programmatic changes. SelPrintDialog::showModal creates the dialog over the active
 * window and runs it modally or through its runner.
 */
#include "reports/frmselprint.h"

#include "platform/controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace strevant::reports {

using platform::addButton;
using platform::addCheckBox;
using platform::addFrame;
using platform::addLabel;
using platform::addTextBox;
using platform::twipsRect;

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

FrmSelPrint::FrmSelPrint(SelPrint& selection, QWidget* parent) : QDialog(parent), s_(selection)
{
    // The controls are filled once here; from then on every notify from the selection calls
    // refresh again.
    build();
    refresh();
    s_.setOnChanged([this] { refresh(); });
}

FrmSelPrint::~FrmSelPrint()
{
    // The selection outlives this dialog, which is a local of SelPrintDialog::showModal, so the
    // callback must not keep pointing at a destroyed window.
    s_.setOnChanged({});
}

void FrmSelPrint::build()
{
    // The title given here is only a first value; refresh replaces it with the selection's
    // frmSelPrint caption.
    platform::makeFixedDialog(*this, QStringLiteral("frmSelPrint"), S("设定打印项"), 15120, 7530);

    QGroupBox* co = addFrame(this, QStringLiteral("framCoInfo"), {}, twipsRect(240, 120, 4815, 1935));
    // Widgets entered in captioned_ are built with empty text; refresh gives each the selection's
    // caption stored under the same name.
    captioned_[QStringLiteral("framCoInfo")] = co;
    captioned_[QStringLiteral("Label4")] = addLabel(co, QStringLiteral("Label4"), {}, twipsRect(120, 360, 480, 300));
    txtName_ = addTextBox(co, QStringLiteral("txtName"), twipsRect(600, 360, 3975, 300));
    captioned_[QStringLiteral("Label2")] = addLabel(co, QStringLiteral("Label2"), {}, twipsRect(120, 720, 480, 300));
    txtaddress_ = addTextBox(co, QStringLiteral("txtaddress"), twipsRect(600, 720, 3975, 300));
    captioned_[QStringLiteral("Label3")] = addLabel(co, QStringLiteral("Label3"), {}, twipsRect(120, 1080, 480, 300));
    txtfax_ = addTextBox(co, QStringLiteral("txtfax"), twipsRect(600, 1080, 1815, 300));
    captioned_[QStringLiteral("TelName")] = addLabel(co, QStringLiteral("TelName"), {}, twipsRect(120, 1440, 480, 300));
    TelText_ = addTextBox(co, QStringLiteral("TelText"), twipsRect(600, 1440, 1815, 375));
    // The captions beside the company boxes stay on one line.
    for (const char* name : {"Label4", "Label2", "Label3", "TelName"}) {
        auto* label = static_cast<QLabel*>(captioned_[QString::fromLatin1(name)]);
        label->setWordWrap(false);
        // At 1200 wide, each caption starting at 120 reaches over its box starting at 600; lower()
        // keeps the box drawn on top.
        label->resize(twipsRect(0, 0, 1200, 300).size());
        label->lower();
    }

    QGroupBox* f1 = addFrame(this, QStringLiteral("Frame1"), {}, twipsRect(240, 2160, 4815, 3855));
    captioned_[QStringLiteral("Frame1")] = f1;
    // Each row is label x, label y, box x, box y, so every label is 960 wide, in two columns of
    // four; k 4 puts its label at 2520 and its box at 3480, both at y 360.
    static constexpr int Places[8][4] = {{120, 360, 1080, 360},   {120, 840, 1080, 840},   {120, 1320, 1080, 1320},
                                         {120, 1800, 1080, 1800}, {2520, 360, 3480, 360},  {2520, 840, 3480, 840},
                                         {2520, 1320, 3480, 1320}, {2520, 1800, 3480, 1800}};
    for (int k = 0; k < 8; ++k) {
        const auto& p = Places[k];
        const QString name = QStringLiteral("labinfo(%1)").arg(k);
        captioned_[name] = addLabel(f1, name, {}, twipsRect(p[0], p[1], p[2] - p[0], 285));
        txtInfo_[std::size_t(k)] = addTextBox(f1, QStringLiteral("txtInfo(%1)").arg(k), twipsRect(p[2], p[3], 1215, 285));
    }
    captioned_[QStringLiteral("labinfo(8)")] =
        addLabel(f1, QStringLiteral("labinfo(8)"), {}, twipsRect(120, 2280, 1080, 285));
    // Box 8 is multi-line, unlike the eight boxes above; closeWindow flattens its line breaks only
    // for the profile copy.
    txtInfo8_ = new QPlainTextEdit(f1);
    txtInfo8_->setObjectName(QStringLiteral("txtInfo(8)"));
    txtInfo8_->setGeometry(twipsRect(1200, 2400, 3495, 1215));

    QLabel* labt = addLabel(this, QStringLiteral("labt"), {}, twipsRect(5160, 240, 3000, 240));
    labt->setWordWrap(false);
    captioned_[QStringLiteral("labt")] = labt;
    listItem_ = new QListWidget(this);
    listItem_->setObjectName(QStringLiteral("listItem"));
    listItem_->setGeometry(twipsRect(5160, 480, 2895, 5460));
    chkShow_ = addCheckBox(this, QStringLiteral("chkShow"), {}, twipsRect(3240, 6960, 1455, 255));
    captioned_[QStringLiteral("chkShow")] = chkShow_;
    cmdClose_ = addButton(this, QStringLiteral("cmdClose"), {}, twipsRect(5400, 6840, 1215, 375));
    captioned_[QStringLiteral("cmdClose")] = cmdClose_;

    // The captions in this frame are fixed texts that are not entered in captioned_, so refresh
    // never changes them.
    QGroupBox* f4 = addFrame(this, QStringLiteral("Frame4"), S("专用报表："), twipsRect(8400, 120, 6615, 6135));
    static const char* const SpecialCaptions[9] = {"送检单位：", "批       号 ：", "试验日期：", "材料名称：", "----------",
                                                   "试验温度：", "-----------：", "试验员：",   "试验湿度："};
    for (int i = 0; i < SelPrint::SpecialTexts; ++i) {
        // Rows are 600 apart; the boxes are numbered from 60 because SelPrint numbers these texts
        // from 60, Text(60 + i) being box i.
        addLabel(f4, QStringLiteral("Label%1").arg(17 + i), S(SpecialCaptions[i]), twipsRect(120, 400 + 600 * i, 1130, 300));
        text_[std::size_t(i)] = addTextBox(f4, QStringLiteral("Text%1").arg(60 + i), twipsRect(1250, 360 + 600 * i, 2000, 375));
    }
    QGroupBox* f2 = addFrame(f4, QStringLiteral("Frame2"), S("专用报表设定"), twipsRect(3360, 240, 3015, 5535));
    for (int k = 0; k < SelPrint::Columns; ++k) {
        check_[std::size_t(k)] = addCheckBox(f2, QStringLiteral("Check1(%1)").arg(k), {}, twipsRect(600, 360 + 360 * k, 255, 255));
        auto* combo = new QComboBox(f2);
        combo->setObjectName(QStringLiteral("Combo1(%1)").arg(k));
        combo->setEditable(true);
        // With NoInsert, typed text stays in the edit field and goes to setCombo1Text instead of
        // growing the list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setGeometry(twipsRect(1320, 360 + 360 * k, 1455, 315));
        combo_[std::size_t(k)] = combo;
    }
    QGroupBox* f3 = addFrame(f2, QStringLiteral("Frame3"), {}, twipsRect(240, 3240, 2655, 1095));
    static constexpr int OptionPlaces[4][2] = {{120, 240}, {120, 600}, {1320, 240}, {1320, 600}};
    static const char* const Kinds[4] = {"拉伸", "剥离", "弯曲", "自定义"};
    static const char* const KindLabels[4] = {"Label6", "Label8", "Label7", "Label9"};
    for (int i = 0; i < 4; ++i) {
        auto* option = new QRadioButton(f3);
        option->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        // Exclusivity is left to the selection, which keeps one option true; refresh checks only
        // the button for kind minus one.
        option->setAutoExclusive(false);
        option->setGeometry(twipsRect(OptionPlaces[i][0], OptionPlaces[i][1], 255, 255));
        option_[std::size_t(i)] = option;
        // By OptionPlaces, indexes 0 and 1 form the left column and 2 and 3 the right, so kind 2
        // sits under kind 1.
        addLabel(f3, QString::fromLatin1(KindLabels[i]), S(Kinds[i]),
                 twipsRect(OptionPlaces[i][0] + 300, OptionPlaces[i][1], 800, 255));
    }
    QPushButton* defaults = addButton(f2, QStringLiteral("Command2"), S("默认值"), twipsRect(240, 4440, 1095, 735));
    QPushButton* store = addButton(f2, QStringLiteral("Command3"), S("设定"), twipsRect(1680, 4440, 1095, 735));

    // The operator's changes go to the selection.
    connect(txtName_, &QLineEdit::textEdited, this, [this](const QString& t) { s_.setTxtName(t); });
    // textEdited and clicked fire only for the operator, not for the setText and setChecked calls
    // in refresh, so these handlers need no refreshing_ guard.
    connect(txtaddress_, &QLineEdit::textEdited, this, [this](const QString& t) { s_.setTxtaddress(t); });
    connect(txtfax_, &QLineEdit::textEdited, this, [this](const QString& t) { s_.setTxtfax(t); });
    connect(TelText_, &QLineEdit::textEdited, this, [this](const QString& t) { s_.setTelText(t); });
    for (int k = 0; k < 8; ++k) {
        connect(txtInfo_[std::size_t(k)], &QLineEdit::textEdited, this, [this, k](const QString& t) { s_.setTxtInfo(k, t); });
    }
    // textChanged also fires for setPlainText in refresh; without the guard the refreshed text
    // would be written straight back.
    connect(txtInfo8_, &QPlainTextEdit::textChanged, this, [this] {
        if (!refreshing_) {
            s_.setTxtInfo(8, txtInfo8_->toPlainText());
        }
    });
    for (int i = 0; i < SelPrint::SpecialTexts; ++i) {
        connect(text_[std::size_t(i)], &QLineEdit::textEdited, this, [this, i](const QString& t) { s_.setText(60 + i, t); });
    }
    // itemChanged fires for every setCheckState in refresh, and setListItemChecked notifies, which
    // refreshes again; the guard breaks that loop.
    connect(listItem_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!refreshing_) {
            s_.setListItemChecked(listItem_->row(item), item->checkState() == Qt::Checked);
        }
    });
    connect(chkShow_, &QCheckBox::clicked, this, [this](bool on) { s_.setChkShow(on ? 1 : 0); });
    for (int k = 0; k < SelPrint::Columns; ++k) {
        // setCheck1 can change other columns through its cascade; its notify then redraws all the
        // boxes.
        connect(check_[std::size_t(k)], &QCheckBox::clicked, this, [this, k](bool on) { s_.setCheck1(k, on ? 1 : 0); });
        QComboBox* combo = combo_[std::size_t(k)];
        connect(combo, &QComboBox::activated, this, [this, k](int index) { s_.setCombo1Index(k, index); });
        // Typing sets that column's index to -1 in the selection, so Command3 stores 0 for it.
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, k](const QString& t) { s_.setCombo1Text(k, t); });
    }
    for (int i = 0; i < 4; ++i) {
        connect(option_[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { s_.setOption1(i); });
    }
    connect(defaults, &QPushButton::clicked, this, [this] { s_.Command2_Click(); });
    connect(store, &QPushButton::clicked, this, [this] { s_.Command3_Click(); });
    connect(cmdClose_, &QPushButton::clicked, this, [this] {
        // The selection refuses, and the dialog stays open, when a result list exists and no rows
        // or more than MaxItems rows are ticked.
        if (s_.cmdClose_Click()) {
            accept();
        }
    });
}

void FrmSelPrint::refresh()
{
    refreshing_ = true;
    setWindowTitle(s_.caption(QStringLiteral("frmSelPrint")));
    // A name without a caption gets empty text. QGroupBox is tried before QAbstractButton, which
    // covers both the check box and the close button.
    for (const auto& [name, widget] : captioned_) {
        const QString text = s_.caption(name);
        if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
            frame->setTitle(text);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setText(text);
        }
    }
    // Comparing first leaves an unchanged box alone, so a box being typed in keeps its cursor and
    // undo history when another change causes a refresh.
    auto setText = [](QLineEdit* box, const QString& text) {
        if (box->text() != text) {
            box->setText(text);
        }
    };
    setText(txtName_, s_.txtName());
    setText(txtaddress_, s_.txtaddress());
    setText(txtfax_, s_.txtfax());
    setText(TelText_, s_.TelText());
    for (int k = 0; k < 8; ++k) {
        setText(txtInfo_[std::size_t(k)], s_.txtInfo(k));
    }
    if (txtInfo8_->toPlainText() != s_.txtInfo(8)) {
        txtInfo8_->setPlainText(s_.txtInfo(8));
    }
    for (int i = 0; i < SelPrint::SpecialTexts; ++i) {
        setText(text_[std::size_t(i)], s_.Text(60 + i));
    }
    const int rows = s_.listItemCount();
    // The list is rebuilt only when the row count differs; with the same count the items stay and
    // only their check states are set below.
    if (listItem_->count() != rows) {
        listItem_->clear();
        for (int r = 0; r < rows; ++r) {
            auto* item = new QListWidgetItem(s_.listItem(r), listItem_);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        }
    }
    for (int r = 0; r < rows; ++r) {
        listItem_->item(r)->setCheckState(s_.listItemChecked(r) ? Qt::Checked : Qt::Unchecked);
    }
    // Only the value 1 shows as checked; 0 and 2 both show unchecked.
    chkShow_->setChecked(s_.chkShow() == 1);
    for (int k = 0; k < SelPrint::Columns; ++k) {
        check_[std::size_t(k)]->setChecked(s_.Check1(k) == 1);
        QComboBox* combo = combo_[std::size_t(k)];
        const QSignalBlocker block(combo);
        const QStringList list = s_.Combo1List(k);
        if (combo->count() != list.size()) {
            combo->clear();
            combo->addItems(list);
        }
        // The index is set first and the edit text corrected afterwards when it differs, which
        // brings back typed text for a column whose index is -1.
        combo->setCurrentIndex(s_.Combo1Index(k));
        if (combo->currentText() != s_.Combo1Text(k)) {
            combo->setEditText(s_.Combo1Text(k));
        }
    }
    const int kind = s_.kind();
    for (int i = 0; i < 4; ++i) {
        option_[std::size_t(i)]->setChecked(kind == i + 1);
    }
    refreshing_ = false;
}

void SelPrintDialog::showModal(SelPrint& selection)
{
    // The dialog lives only for this call; its destructor removes the callback before
    // SelPrint::showModal goes on to close the selection.
    FrmSelPrint window(selection, QApplication::activeWindow());
    window.setModal(true);
    if (runner_) {
        runner_(window);
    } else {
        window.exec();
    }
}

} // namespace strevant::reports
