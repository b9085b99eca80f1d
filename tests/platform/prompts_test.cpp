#include "platform/prompts.h"
#include "platform/qtprompts.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace strevant::platform;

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

TEST(QtTranslations, QtsOwnButtonsSpeakTheLocalesLanguage)
{
    // Installed by the set-up (qt6-translations-l10n).
    QCoreApplication* app = QCoreApplication::instance();
    ASSERT_NE(app, nullptr);
    EXPECT_FALSE(strevant::platform::installQtTranslations(*app, QLocale(QLocale::Hawaiian)));
    ASSERT_TRUE(strevant::platform::installQtTranslations(*app, QLocale(QLocale::Chinese, QLocale::China)));
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    EXPECT_NE(cancel, QStringLiteral("Cancel"));
    EXPECT_TRUE(cancel.contains(QStringLiteral("取消"))) << cancel.toStdString();
    for (QTranslator* t : app->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}
