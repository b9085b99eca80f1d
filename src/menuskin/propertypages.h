#pragma once

// The design-time property pages of the menu control and the toolbar, and a
// small property sheet that shows them: the controls to edit are handed to
// every page, a page applies its edits on OK, on Apply and when another page
// is chosen, and tells the sheet through its Changed flag that it has some.

#include "menuskin/iconlist.h"
#include "menuskin/orvanemenu.h"
#include "menuskin/orvanetoolbar.h"
#include "menuskin/velloran_global.h"
#include "platform/controlhost.h"
#include "platform/settingsstore.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace strevant::platform {
class Prompts;
}

namespace velloran {

// A page of the property sheet.
class VELLORAN_EXPORT PropertyPage : public QWidget {
    Q_OBJECT

public:
    explicit PropertyPage(QWidget* parent = nullptr) : QWidget(parent) {}

    // The controls to edit (the first one counts) and the boxes of the page.
    const QList<QObject*>& SelectedControls() const { return selected_; }
    void setSelectedControls(const QList<QObject*>& controls) { selected_ = controls; }
    void setPrompts(strevant::platform::Prompts* prompts) { prompts_ = prompts; }

    bool Changed() const { return changed_; }
    void setChanged(bool value);

    // Raised by the sheet.
    virtual void SelectionChanged() = 0;
    virtual void ApplyChanges() = 0;
    // The sheet closed: the page lets go of its control and drops what was
    // not applied, so the next SelectionChanged loads it afresh.
    virtual void releaseControl() = 0;

Q_SIGNALS:
    void changedFlagChanged(bool changed);

protected:
    // The open-file dialog for an icon or bitmap; nothing when cancelled or
    // when the page has no prompts.
    std::optional<QString> choosePictureFile();
    QObject* firstSelected() const { return selected_.isEmpty() ? nullptr : selected_.first(); }
    strevant::platform::Prompts* prompts_ = nullptr;

private:
    QList<QObject*> selected_;
    bool changed_ = false;
};

// The sheet: the pages as tabs, OK, Cancel and Apply (enabled while a page
// has changes). Each showing loads the pages from their controls; closing
// drops the edits not applied.
class VELLORAN_EXPORT PropertySheet : public QDialog {
    Q_OBJECT

public:
    explicit PropertySheet(QWidget* parent = nullptr);

    void addPage(PropertyPage* page, const QString& caption);
    // Hands the controls to every page; the page shown hears SelectionChanged.
    void setSelection(const QList<QObject*>& controls);
    void setPrompts(strevant::platform::Prompts* prompts);

    PropertyPage* currentPage() const;
    void showPage(int index);
    // What the buttons do: OK applies and closes, Apply applies, Cancel
    // closes without applying.
    void ok();
    void apply();
    void cancel();
    void done(int result) override;
    QPushButton* applyButton() const { return apply_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pageChosen(int index);
    void updateApply();

    QTabWidget* tabs_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* apply_;
    QList<PropertyPage*> pages_;
    int shown_ = -1;
    strevant::platform::Prompts* prompts_ = nullptr;
};

// The platform check of the picture loading: this platform counts as NT.
VELLORAN_EXPORT bool platformIsNT();

// An icon (an image with transparency) drawn on a solid background as a
// bitmap picture; no object for anything that is no icon.
VELLORAN_EXPORT strevant::platform::ControlPicture IconToBitmap(const strevant::platform::ControlPicture& picture,
                                                                bool isIcon, strevant::platform::OleColor background);

// The transparent colour a menu-icon page proposes for a picture: the
// bottom-left pixel of a new (black) surface after the picture was painted on
// it with magenta as the transparent colour.
VELLORAN_EXPORT strevant::platform::OleColor proposedMaskColor(const strevant::platform::ControlPicture& picture);

// The mask colour of the text "#" and hexadecimal digits: the characters
// after the first one read as an unsigned hexadecimal number up to the
// first other character (0 without digits); nothing beyond 32 bits.
VELLORAN_EXPORT std::optional<strevant::platform::OleColor> maskColorOfText(const QString& text);

// "#" and the upper-case hexadecimal digits of a colour.
VELLORAN_EXPORT QString maskColorText(strevant::platform::OleColor color);

// The menu-icon page of the menu control.
class VELLORAN_EXPORT PagBitmaps : public PropertyPage {
    Q_OBJECT

public:
    explicit PagBitmaps(QWidget* parent = nullptr);

    bool Modified() const { return modified_; }
    void putModified(bool value);

    void SelectionChanged() override;
    void ApplyChanges() override;
    void releaseControl() override;

    OrvaneMenu* editedMenu() const { return editedMenu_; }
    const IconList& pageIconList() const { return pageIconList_; }
    int currentEntry() const { return currentEntry_; }
    // A line of lstMenus: mark, Tab, caption, Tab, name.
    QString lineText(int row) const;
    int lineData(int row) const;
    int lineCount() const;
    void selectLine(int row);

    // The buttons' actions.
    void add();
    void remove();
    void clearAll();
    void open();

    QTreeWidget* lstMenus;
    QLabel* labNum;
    QToolButton* cmdAdd;
    QToolButton* cmdRemove;
    QToolButton* cmdClear;
    QWidget* PicContainer;
    QComboBox* cobMenus;
    QFrame* picBmp;
    QLabel* imgBmp;
    QToolButton* cmdOpen;
    QComboBox* cobMaskColor;
    QCheckBox* chkShowMainBarGradient;
    QCheckBox* chkDisabled;
    QCheckBox* chkSystemFont;
    QComboBox* cobSize;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillMenuList();
    void showEntry();
    void commitEntry();
    void centrePicture();
    void setPicture(const strevant::platform::ControlPicture& picture);
    void edited();
    void dragTo(const QPoint& pos);

    QPointer<OrvaneMenu> editedMenu_;
    IconList pageIconList_;
    strevant::platform::ControlPicture picture_;
    int currentEntry_ = 0;
    bool filling_ = false;
    bool modified_ = false;
    bool changedSinceSelection_ = false;
    bool dragging_ = false;
    QPoint dragStart_;
};

// The button page of the toolbar.
class VELLORAN_EXPORT PagTBButtons : public PropertyPage {
    Q_OBJECT

public:
    static constexpr const char* CustomColourStore = "Quenlar Non-ADL User Settings";

    explicit PagTBButtons(QWidget* parent = nullptr);

    // Where the colour dialog's custom colours are read from.
    void setColourStore(const strevant::platform::SettingsStore& store) { colourStore_ = store; }

    void SelectionChanged() override;
    void ApplyChanges() override;
    void releaseControl() override;

    OrvaneToolBar* editedToolBar() const { return editedToolBar_; }
    qint16 currentButton() const { return currentButton_; }

    // The actions of btnAction(0..4), the picture and colour buttons.
    void action(int index);
    void browsePicture();
    void clearPicture();
    void browseColour();
    strevant::platform::OleColor maskColour() const { return maskColour_; }
    const strevant::platform::ControlPicture& picture() const { return picture_; }

    QLineEdit* txtField[6];
    QScrollBar* hsbIDX;
    QPushButton* btnAction[5];
    QComboBox* cboStyle;
    QCheckBox* chkUseMask;
    QCheckBox* chkEnabled;
    QCheckBox* chkVisible;
    QCheckBox* chkChecked;
    QCheckBox* chkCaption;
    QLabel* lblHdr[9];
    QFrame* shpCol;
    QPushButton* cmdBrowse;
    QLabel* picImg;
    QToolButton* btnBrowse;
    QToolButton* btnClear;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showButton();
    void setTaggedEnabled(bool state);
    void setMaskColour(strevant::platform::OleColor colour);
    void setPicture(const strevant::platform::ControlPicture& picture);
    void setScrollValue(int value);
    void swapAndShow(qint16 from, qint16 to);

    QPointer<OrvaneToolBar> editedToolBar_;
    qint16 currentButton_ = 0;
    strevant::platform::OleColor maskColour_ = 0xFF00FFu;
    strevant::platform::OleColor pictureBack_ = 0xFF00FFu;
    strevant::platform::ControlPicture picture_;
    strevant::platform::SettingsStore colourStore_;
    QList<QWidget*> tagged_;
    bool loading_ = false;
};

} // namespace velloran
