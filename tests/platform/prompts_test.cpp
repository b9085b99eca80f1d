/*
 * Tests ScriptedPrompts, which answers from queued values and records each call, and QtPrompts,
 * which shows Qt dialogs. The QtPrompts tests drive each modal dialog from a zero-delay timer,
 * which runs once the dialog's own loop has started. The last test installs Qt's own translations
 * and removes them again.
 */
#include "platform/prompts.h"
#include "platform/qtprompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace strevant::platform;

// A queued answer is used first. After that the default button answers: index 1 of OkCancel gives
// Cancel, and with no index the first button, Yes, is chosen.
TEST(ScriptedPrompts, AnswersFromTheScriptThenWithTheDefaultButton)
{
    ScriptedPrompts p;
    p.queueAnswer(MsgAnswer::No);
    EXPECT_EQ(p.message(QStringLiteral("a"), MsgIcon::Question, QStringLiteral("t"), MsgButtons::YesNo),
              MsgAnswer::No);
    EXPECT_EQ(p.message(QStringLiteral("b"), MsgIcon::Question, QStringLiteral("t"),
                        MsgButtons::OkCancel, 1),
              MsgAnswer::Cancel);
    EXPECT_EQ(p.message(QStringLiteral("c"), MsgIcon::None, QStringLiteral("t"), MsgButtons::YesNoCancel),
              MsgAnswer::Yes);
    EXPECT_EQ(p.messageTexts(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

// A queued empty string is returned as it is rather than being replaced by the default "50". Once
// the queue is empty, the default is returned, and the masked flag is recorded with the call.
TEST(ScriptedPrompts, InputGivesTheScriptOrTheDefaultAndRecordsMasking)
{
    ScriptedPrompts p;
    p.queueInput(QString());
    EXPECT_EQ(p.input(QStringLiteral("Length?"), QStringLiteral("t"), QStringLiteral("50")), QString());
    EXPECT_EQ(p.input(QStringLiteral("Length?"), QStringLiteral("t"), QStringLiteral("50")), QStringLiteral("50"));
    EXPECT_EQ(p.input(InputRequest{QStringLiteral("Code"), QStringLiteral("t"), {}, true}), QString());
    ASSERT_EQ(p.calls().size(), 3u);
    EXPECT_TRUE(p.calls()[2].input.masked);
}

// setStartResult(false) makes startProgram fail, while openDocument still returns true.
TEST(ScriptedPrompts, RecordsDocumentsAndPrograms)
{
    ScriptedPrompts p;
    p.setStartResult(false);
    EXPECT_TRUE(p.openDocument(QStringLiteral("/x/book.xlsx")));
    EXPECT_FALSE(p.startProgram(QStringLiteral("calc"), {}));
    ASSERT_EQ(p.calls().size(), 2u);
    EXPECT_EQ(p.calls()[0].kind, ScriptedPrompts::Call::OpenDocument);
    EXPECT_EQ(p.calls()[1].path, QStringLiteral("calc"));
}

// The queued colour is returned, and the custom colours set beforehand are copied into the
// caller's array. The second call finds the queue empty and cancels, but shownCustomColours still
// records what it was given.
TEST(ScriptedPrompts, ColourDialogAnswersFromTheQueueThenCancels)
{
    ScriptedPrompts p;
    CustomColours custom{};
    CustomColours edited{};
    edited[3] = 0x123456;
    p.queueColor(0x0000FFu);
    p.setCustomColours(edited);
    EXPECT_EQ(p.chooseColor(0x808000u, custom), std::optional<quint32>(0x0000FFu));
    EXPECT_EQ(custom[3], 0x123456u);
    EXPECT_EQ(p.chooseColor(0x0000FFu, custom), std::nullopt);
    EXPECT_EQ(p.shownCustomColours()[3], 0x123456u);
    ASSERT_EQ(p.calls().size(), 2u);
    EXPECT_EQ(p.calls()[0].kind, ScriptedPrompts::Call::ChooseColor);
    EXPECT_EQ(p.calls()[0].colour, 0x808000u);
}

TEST(Prompts, OnlyWebAndMailAddressesAreOpened)
{
    const struct {
        const char* address;
        bool opens;
    } cases[] = {
        {"http://example.com", true},      {"https://example.com/a?b=1", true},
        {"mailto:lab@example.com", true},  {"---------------", false},
        {"", false},                       {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},    {"calc.exe", false},
        {"http://", false},                {"mailto:", false},
        {"ftp://example.com", false},      {"HTTPS://EXAMPLE.COM", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isWebAddress(QString::fromLatin1(c.address)), c.opens) << c.address;
        ScriptedPrompts p;
        EXPECT_EQ(p.openUrl(QString::fromLatin1(c.address)), c.opens) << c.address;
    }
}

TEST(QtPrompts, RefusesToOpenWhatIsNoWebAddress)
{
    QtPrompts p;
    // A line of dashes and a program path are not web addresses, so openUrl returns false.
    EXPECT_FALSE(p.openUrl(QStringLiteral("---------------")));
    EXPECT_FALSE(p.openUrl(QStringLiteral("/usr/bin/xterm")));
}

TEST(ScriptedPrompts, FileDialogAnswersFromTheQueueThenCancelsAndRecordsTheRequest)
{
    ScriptedPrompts p;
    p.queueFileName(QStringLiteral("/tmp/a.ico"));
    p.queueFileName(std::nullopt);
    FileOpenRequest request;
    // The filter uses description|pattern pairs, and filterIndex counts from 1, so 2 selects the
    // second pair (see the open dialog test below).
    request.filter = QStringLiteral("Icons (*.ico)|*.ico|All Files (*.*)|*.*");
    request.filterIndex = 2;
    request.defaultExtension = QStringLiteral("ICO");
    EXPECT_EQ(p.openFileName(request), QStringLiteral("/tmp/a.ico"));
    EXPECT_EQ(p.openFileName(request), std::nullopt);
    EXPECT_EQ(p.openFileName(request), std::nullopt); // empty queue: Cancel
    ASSERT_EQ(p.calls().size(), 3u);
    EXPECT_EQ(p.calls()[0].kind, ScriptedPrompts::Call::OpenFileName);
    EXPECT_EQ(p.calls()[0].file.filter, request.filter);
    EXPECT_EQ(p.calls()[0].file.filterIndex, 2);
    EXPECT_EQ(p.calls()[0].file.defaultExtension, QStringLiteral("ICO"));
}

TEST(ScriptedPrompts, SaveDialogAnswersFromTheSameFileQueueAndRecordsTheRequest)
{
    ScriptedPrompts p;
    p.queueFileName(QStringLiteral("/tmp/a.ico"));
    p.queueFileName(QStringLiteral("/tmp/r.pdf"));
    FileSaveRequest request{QStringLiteral("PDF files|*.pdf"), QStringLiteral("Strevant.pdf"), QStringLiteral("Save")};
    // Open and save share one queue: the first name goes to the open call and the second to the
    // save call.
    EXPECT_EQ(p.openFileName(FileOpenRequest{}), QStringLiteral("/tmp/a.ico"));
    EXPECT_EQ(p.saveFileName(request), QStringLiteral("/tmp/r.pdf"));
    EXPECT_EQ(p.saveFileName(request), std::nullopt); // empty queue: Cancel
    ASSERT_EQ(p.calls().size(), 3u);
    EXPECT_EQ(p.calls()[1].kind, ScriptedPrompts::Call::SaveFileName);
    EXPECT_EQ(p.calls()[1].save.title, QStringLiteral("Save"));
    EXPECT_EQ(p.calls()[1].save.filter, request.filter);
    EXPECT_EQ(p.calls()[1].save.fileName, QStringLiteral("Strevant.pdf"));
}

// The desktop's save dialog: titled and filtered as asked, the proposed name
// chosen, marked as a prompt; the path chosen on OK, nothing on Cancel.
TEST(QtPrompts, SaveDialogShowsTheRequestAndGivesTheChosenPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Strevant.pdf"));
    QtPrompts p;
    // The dialog is rejected on the first pass and accepted on the second.
    for (const bool ok : {false, true}) {
        QString title;
        QStringList filters;
        QStringList selected;
        bool prompt = false;
        bool saving = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // A failing ASSERT inside the lambda only returns from the lambda; the EXPECTs below
            // then report the empty values.
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            selected = dialog->selectedFiles();
            prompt = dialog->property(QtPrompts::promptProperty()).toBool();
            saving = dialog->acceptMode() == QFileDialog::AcceptSave;
            if (ok) {
                // QFileDialog declares accept() protected, so it is called by name through the
                // meta-object.
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        });
        const auto chosen = p.saveFileName(FileSaveRequest{QStringLiteral("PDF 文件|*.pdf"), path, QStringLiteral("另存为 PDF")});
        EXPECT_EQ(title, QStringLiteral("另存为 PDF"));
        // The pair "PDF 文件|*.pdf" is shown as the single Qt filter "PDF 文件 (*.pdf)", and the
        // proposed path comes preselected.
        EXPECT_EQ(filters, QStringList{QStringLiteral("PDF 文件 (*.pdf)")});
        EXPECT_EQ(selected, QStringList{path});
        EXPECT_TRUE(prompt);
        EXPECT_TRUE(saving);
        if (ok) {
            EXPECT_EQ(chosen, path);
        } else {
            EXPECT_EQ(chosen, std::nullopt);
        }
    }
}

// The open dialog lists each pair once: a description that already names its
// patterns is shown as it stands, another gets them in brackets.
TEST(QtPrompts, OpenDialogListsEachFilterWithItsPatternsOnce)
{
    QtPrompts p;
    QStringList filters;
    QString selected;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        selected = dialog->selectedNameFilter();
        dialog->reject();
    });
    FileOpenRequest request;
    // "图标文件 (*.ico)" already names its pattern and stays as it is. "Pictures" gets "(*.bmp *.jpg)"
    // with the semicolon turned into a blank. filterIndex 2 preselects that second entry.
    request.filter = QStringLiteral("图标文件 (*.ico)|*.ico|Pictures|*.bmp;*.jpg|All Files (*.*)|*.*");
    request.filterIndex = 2;
    EXPECT_EQ(p.openFileName(request), std::nullopt);
    EXPECT_EQ(filters, (QStringList{QStringLiteral("图标文件 (*.ico)"), QStringLiteral("Pictures (*.bmp *.jpg)"),
                                    QStringLiteral("All Files (*.*)")}));
    EXPECT_EQ(selected, QStringLiteral("Pictures (*.bmp *.jpg)"));
}

TEST(QtTranslations, QtsOwnButtonsSpeakTheLocalesLanguage)
{
    // Installed by the set-up (qt6-translations-l10n).
    QCoreApplication* app = QCoreApplication::instance();
    ASSERT_NE(app, nullptr);
    // Returns false for a locale without a Qt catalogue and true for Chinese in China.
    EXPECT_FALSE(strevant::platform::installQtTranslations(*app, QLocale(QLocale::Hawaiian)));
    ASSERT_TRUE(strevant::platform::installQtTranslations(*app, QLocale(QLocale::Chinese, QLocale::China)));
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    EXPECT_NE(cancel, QStringLiteral("Cancel"));
    EXPECT_TRUE(cancel.contains(QStringLiteral("取消"))) << cancel.toStdString();
    // Each translator installed as a child of the application is removed and deleted, so later
    // tests see untranslated text; the last check confirms this.
    for (QTranslator* t : app->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}
