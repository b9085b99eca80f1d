/*
 * Checks a form's state for each named control: a combo's list index follows its items and text,
 * text boxes start empty and keep their spaces, the progress bar is held between 0 and 100,
 * controls start visible, and changed reports progress with "qovHard" and a visibility change with
 * the control's name.
 */
#include "controller/hardwareform.h"

#include <gtest/gtest.h>

using strevant::controller::HardwareForm;

TEST(HardwareForm, ACombosIndexFollowsItsTextAndItsItems) {
    HardwareForm form;
    form.setItems("ComMachine", {"A", "B", "C"});
    EXPECT_EQ(form.listIndex("ComMachine"), -1);
    form.setListIndex("ComMachine", 2);
    EXPECT_EQ(form.comboText("ComMachine"), "C");
    form.setComboText("ComMachine", "typed");
    EXPECT_EQ(form.listIndex("ComMachine"), -1);
    form.setComboText("ComMachine", "B");
    EXPECT_EQ(form.listIndex("ComMachine"), 1);
    // An index past the items clears the selection but leaves the text at "B".
    form.setListIndex("ComMachine", 7);
    EXPECT_EQ(form.listIndex("ComMachine"), -1);
    EXPECT_EQ(form.comboText("ComMachine"), "B");
    EXPECT_EQ(form.text("Text1"), "");
    form.setText("Text1", " 12 ");
    EXPECT_EQ(form.text("Text1"), " 12 ");
}

TEST(HardwareForm, TheBarStaysWithinItsRangeAndControlsStartShown) {
    HardwareForm form;
    QStringList seen;
    QObject::connect(&form, &HardwareForm::changed, [&](const QString& c) { seen << c; });
    EXPECT_EQ(form.progress(), 0);
    form.setProgress(98);
    form.raiseProgress();
    EXPECT_EQ(form.progress(), 100);
    form.raiseProgress();
    EXPECT_EQ(form.progress(), 100);
    form.setProgress(-5);
    EXPECT_EQ(form.progress(), 0);
    EXPECT_TRUE(form.isVisible("Text23"));
    form.setVisible("Text23", false);
    EXPECT_FALSE(form.isVisible("Text23"));
    // Four progress calls give only three "qovHard" signals; one of those calls was the raise that
    // found the bar already at 100.
    EXPECT_EQ(seen, QStringList({"qovHard", "qovHard", "qovHard", "Text23"}));
}
