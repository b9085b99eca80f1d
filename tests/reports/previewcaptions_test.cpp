// The report preview's texts taken from the language file, key by key, over
// the built-in texts.
#include "reports/previewcaptions.h"

#include "core/language.h"
#include "core/modulesub.h"
#include "platform/prompts.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

using strevant::platform::PreviewTexts;

namespace {

QStringList all(const PreviewTexts& t)
{
    return {t.zoomIn,   t.zoomOut, t.fitWidth, t.previousPage, t.nextPage,
            t.print,    t.savePdf, t.close,    t.pdfTitle,     t.pdfFilter};
}

class PreviewTextsTest : public ::testing::Test {
protected:
    PreviewTexts read(const QByteArray& file)
    {
        language.LangFilePath = folder.write(QStringLiteral("lngCH.ini"), file);
        return strevant::reports::previewTexts(sub);
    }

    strevant::test::TempFolder folder;
    strevant::platform::ProgramFolder program{folder.root()};
    strevant::core::LanguageState language;
    strevant::platform::ScriptedPrompts prompts;
    strevant::core::ModuleSub sub{program, language, prompts};
};

} // namespace

TEST_F(PreviewTextsTest, BuiltInTextsWithoutTheFileOrItsSection)
{
    const QStringList builtIn = all(PreviewTexts{});
    EXPECT_EQ(builtIn, (QStringList{"Zoom in", "Zoom out", "Fit width", "Previous page", "Next page", "Print...",
                                    "Save as PDF...", "Close", "Save as PDF", "PDF files"}));
    EXPECT_EQ(all(strevant::reports::previewTexts(sub)), builtIn); // no language file chosen
    language.LangFilePath = folder.file(QStringLiteral("lngGB.ini"));  // chosen, not there
    EXPECT_EQ(all(strevant::reports::previewTexts(sub)), builtIn);
    EXPECT_EQ(all(read("[system]\r\nBtnClose=关闭\r\n[DataLine]\r\nCtr1=试验名称：\r\n")), builtIn);
    EXPECT_TRUE(prompts.calls().empty());
}

// Each key stands for itself: a missing or empty one keeps its built-in
// text, the others are taken (blanks around them dropped); keys of other
// sections are not read.
TEST_F(PreviewTextsTest, EveryKeyPresentReplacesItsBuiltInText)
{
    const PreviewTexts t = read("[DataLine]\r\nCtr2=wrong\r\n"
                                "[Preview]\r\nCtr1=放大\r\nCtr2=\r\nCtr4= 上一页 \r\nCtr8=关闭\r\nCtr9=另存为 PDF\r\n"
                                "Ctr10=PDF 文件\r\nCtr11=extra\r\n"
                                "[Admin]\r\nCtr3=wrong\r\n");
    EXPECT_EQ(all(t), (QStringList{"放大", "Zoom out", "Fit width", "上一页", "Next page", "Print...", "Save as PDF...",
                                   "关闭", "另存为 PDF", "PDF 文件"}));
}
