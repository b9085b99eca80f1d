#pragma once

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

class QEvent;

namespace kivaro {
class CSSPanel;
}

namespace strevant::platform {
class Prompts;
}

namespace strevant::core {

class XpPBar;

// A label that keeps its top-left corner and fits its size to its caption.
class AutoSizeLabel : public QLabel {
public:
    explicit AutoSizeLabel(const QString& caption, QWidget* parent = nullptr);

    // Sets the caption and fits the label to it.
    void setCaption(const QString& caption);
    // Width of the text and height of a line in the label's font.
    void fitToText();

protected:
    void changeEvent(QEvent* event) override;
};

// The waiting window that long operations show while they work: an icon, a
// message, a progress bar and a percentage label on a panel, without title
// text or control box. Loading it (constructing) makes it an always-on-top
// window; it is shown without modality and centred on its owner at its first
// show. Every text and bar value comes from the operation that shows it.
class frmOutInfo : public QWidget {
    Q_OBJECT

public:
    explicit frmOutInfo(platform::Prompts& prompts, QWidget* owner = nullptr);
    ~frmOutInfo() override;

    // The controls, by their names.
    kivaro::CSSPanel& CSSPanel() { return *panel_; }
    QLabel& Image1() { return *image1_; }
    QLabel& labinfo() { return *labinfo_; }
    XpPBar& prbarinfo() { return *prbarinfo_; }
    // Set its caption with setCaption: the label sizes itself to its text.
    AutoSizeLabel& labprogress() { return *labprogress_; }

    // The built-in captions.
    static QString defaultInfoCaption();
    static QString defaultProgressCaption() { return QStringLiteral("0%"); }

    // The 32 x 32 picture of Image1 and the window icon.
    static QImage iconImage();

    void setVisible(bool visible) override;

private:
    void Form_Load();

    platform::Prompts& prompts_;
    kivaro::CSSPanel* panel_;
    QLabel* image1_;
    QLabel* labinfo_;
    XpPBar* prbarinfo_;
    AutoSizeLabel* labprogress_;
    bool placed_ = false;
};

// The one progress window of an owner: the first access loads it, unload
// destroys it, and the next access starts again from the built-in captions
// and an empty bar.
class OutInfoHolder {
public:
    OutInfoHolder(platform::Prompts& prompts, QWidget* owner = nullptr);
    ~OutInfoHolder();
    OutInfoHolder(const OutInfoHolder&) = delete;
    OutInfoHolder& operator=(const OutInfoHolder&) = delete;

    // The window, loaded (not shown) when it is not.
    frmOutInfo& get();
    bool isLoaded() const { return !window_.isNull(); }
    // Closes and destroys the window; nothing when it is not loaded.
    void unload();

private:
    platform::Prompts& prompts_;
    QPointer<QWidget> owner_;
    QPointer<frmOutInfo> window_;
};

} // namespace strevant::core
