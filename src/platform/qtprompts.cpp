/*
 * Carries out the Prompts interface with Qt's modal dialogs, QDesktopServices and QProcess. Each
 * dialog is owned by the widget given to QtPrompts, or else by the active window, and is tagged
 * with the prompt property before it runs. Message boxes are built from answersOf and
 * defaultAnswerOf, mapping each MsgAnswer to a standard button and the clicked button back again.
 * File dialogs turn the '|'-separated filter into Qt name filters through nameFilters, and colours
 * cross as &HBBGGRR integers converted to QColor and back around the dialog. installQtTranslations
 * loads Qt's own qtbase translation for a locale.
 */
#include "platform/qtprompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTranslator>
#include <QUrl>

#include <algorithm>

namespace strevant::platform {

namespace {
// Exclamation becomes Qt's Warning icon; None, and any value not listed, falls through to NoIcon.
QMessageBox::Icon toIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Each MsgAnswer has its own standard button, which lets message find the answer again from the
// clicked button; the closing Ok only covers values outside the enumeration.
QMessageBox::StandardButton toButton(MsgAnswer answer)
{
    switch (answer) {
    case MsgAnswer::Ok:
        return QMessageBox::Ok;
    case MsgAnswer::Cancel:
        return QMessageBox::Cancel;
    case MsgAnswer::Abort:
        return QMessageBox::Abort;
    case MsgAnswer::Retry:
        return QMessageBox::Retry;
    case MsgAnswer::Ignore:
        return QMessageBox::Ignore;
    case MsgAnswer::Yes:
        return QMessageBox::Yes;
    case MsgAnswer::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// A null result leaves the dialog without an owner.
QWidget* ownerOf(QWidget* parent)
{
    if (parent != nullptr) {
        return parent;
    }
    return QApplication::activeWindow();
}
} // namespace

MsgAnswer QtPrompts::message(const MessageRequest& request)
{
    // Built with NoButton so that the buttons are added one by one in the order answersOf gives
    // them.
    QMessageBox box(toIcon(request.icon), request.title, request.text, QMessageBox::NoButton,
                    ownerOf(parent_));
    box.setProperty(promptProperty(), true);
    const auto answers = answersOf(request.buttons);
    for (const MsgAnswer a : answers) {
        box.addButton(toButton(a));
    }
    // With defaultButton 1 the second answer that answersOf lists becomes the default button.
    box.setDefaultButton(toButton(defaultAnswerOf(request)));
    // Escape is tied to the last button only for a single-button box or a set ending in Cancel;
    // YesNo and AbortRetryIgnore get no escape button here.
    if (answers.size() == 1 || request.buttons == MsgButtons::OkCancel ||
        request.buttons == MsgButtons::YesNoCancel || request.buttons == MsgButtons::RetryCancel) {
        box.setEscapeButton(toButton(answers.back()));
    }
    box.exec();
    // When no shown button matches the clicked one, the last answer of the set is returned, for
    // example Cancel for YesNoCancel.
    const auto clicked = box.standardButton(box.clickedButton());
    for (const MsgAnswer a : answers) {
        if (toButton(a) == clicked) {
            return a;
        }
    }
    return answers.back();
}

QString QtPrompts::input(const InputRequest& request)
{
    QInputDialog dialog(ownerOf(parent_));
    dialog.setProperty(promptProperty(), true);
    dialog.setWindowTitle(request.title);
    dialog.setLabelText(request.prompt);
    dialog.setTextValue(request.defaultText);
    // A masked request uses password echo, so the typed text is shown as bullets.
    dialog.setTextEchoMode(request.masked ? QLineEdit::Password : QLineEdit::Normal);
    // Cancel and an accepted empty field both give the empty text.
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.textValue();
}

bool QtPrompts::openDocument(const QString& path)
{
    // A relative path is first made absolute against the current directory, as a file URL needs a
    // full path.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool QtPrompts::startProgram(const QString& program, const QStringList& arguments)
{
    // The program runs on its own and is not waited for; the result only tells whether it started.
    return QProcess::startDetached(program, arguments);
}

std::optional<quint32> QtPrompts::chooseColor(quint32 initial, CustomColours& customColours)
{
    // The low byte is red, the next green, the third blue: 0x0000FF gives (255, 0, 0) and 0x00FF00
    // gives (0, 255, 0); the top byte is ignored.
    const auto toColor = [](quint32 c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); };
    const auto fromColor = [](const QColor& c) {
        return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
    };
    // The custom colours belong to QColorDialog as a whole, so they are loaded before the dialog
    // is made; at most 16 are copied, fewer if Qt offers fewer.
    const int count = std::min<int>(QColorDialog::customCount(), int(customColours.size()));
    for (int i = 0; i < count; ++i) {
        QColorDialog::setCustomColor(i, toColor(customColours[std::size_t(i)]));
    }
    QColorDialog dialog(toColor(initial), ownerOf(parent_));
    dialog.setProperty(promptProperty(), true);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Copied back even after Cancel, so the operator's edits to the custom colours are kept either
    // way.
    for (int i = 0; i < count; ++i) {
        customColours[std::size_t(i)] = fromColor(QColorDialog::customColor(i));
    }
    if (!accepted) {
        return std::nullopt;
    }
    return fromColor(dialog.selectedColor());
}

bool QtPrompts::openUrl(const QString& address)
{
    if (!isWebAddress(address)) {
        return false;
    }
    // Surrounding blanks are dropped and the address is parsed strictly before the desktop handler
    // gets it.
    return QDesktopServices::openUrl(QUrl(address.trimmed(), QUrl::StrictMode));
}

namespace {
// "Pictures (*.bmp)|*.bmp|All Files (*.*)|*.*" as Qt's name filters; a
// pair's patterns are parted by ';'. A description that already ends with its
// patterns in brackets is shown as it stands.
QStringList nameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // A trailing description with no patterns after it is dropped. "Text|*.txt;*.log" gives "Text
    // (*.txt *.log)", while "Pictures (*.bmp)|*.bmp" stays "Pictures (*.bmp)" because the
    // description already ends with "(*.bmp)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString description = parts[i].trimmed();
        const QString shown = QLatin1Char('(') + patterns.trimmed() + QLatin1Char(')');
        filters << (description.endsWith(shown) ? description : description + QLatin1Char(' ') + shown);
    }
    return filters;
}
} // namespace

std::optional<QString> QtPrompts::openFileName(const FileOpenRequest& request)
{
    QFileDialog dialog(ownerOf(parent_), request.title);
    dialog.setProperty(promptProperty(), true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = nameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // An out-of-range filterIndex is clamped: 0 selects the first filter, and 5 with two
        // filters selects the second.
        const int index = std::clamp(request.filterIndex, 1, int(filters.size())) - 1;
        dialog.selectNameFilter(filters[index]);
    }
    if (!request.defaultExtension.isEmpty()) {
        dialog.setDefaultSuffix(request.defaultExtension.toLower());
    }
    // ExistingFile mode lets only one file be chosen, so the first selected path is the answer.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtPrompts::saveFileName(const FileSaveRequest& request)
{
    QFileDialog dialog(ownerOf(parent_), request.title);
    dialog.setProperty(promptProperty(), true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Unlike the open dialog, no filter index or default suffix is set, and the proposed name is
    // only preselected when given.
    const QStringList filters = nameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
    }
    if (!request.fileName.isEmpty()) {
        dialog.selectFile(request.fileName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

bool installQtTranslations(QCoreApplication& app, const QLocale& locale)
{
    // The translator is parented to the application so that it lives as long as the program; on a
    // failed load it is deleted at once and nothing is installed. It looks for a Qt translation
    // file named qtbase, an underscore and the locale's language in Qt's translations folder.
    auto* translator = new QTranslator(&app);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace strevant::platform
