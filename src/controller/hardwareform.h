#pragma once
// The boxes and combos of the controller parameter editor as plain state. The
// window shows it and writes every edit back; the word map, the PC copy and
// the load-cell table read and write it without a window.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace strevant::controller {

class HardwareForm : public QObject {
    Q_OBJECT
public:
    explicit HardwareForm(QObject* parent = nullptr);

    // Text boxes ("Text1" ...): empty for a box never set.
    QString text(const QString& box) const;
    void setText(const QString& box, const QString& text);

    // Combos ("ComMachine" ...): editable lists. Choosing an index shows its
    // item; typing a text that matches no item leaves no item chosen (-1).
    QStringList items(const QString& combo) const;
    void setItems(const QString& combo, const QStringList& items);
    int listIndex(const QString& combo) const;
    void setListIndex(const QString& combo, int index); // out of range: -1, text kept
    QString comboText(const QString& combo) const;
    void setComboText(const QString& combo, const QString& text);

    // Whether a control is shown (true for a control never set).
    bool isVisible(const QString& control) const;
    void setVisible(const QString& control, bool visible);

    // The progress bar qovHard, 0 to 100 (a value outside is taken to the
    // nearer end). raiseProgress adds 2.
    static constexpr const char* ProgressBar = "qovHard";
    int progress() const { return progress_; }
    void setProgress(int value);
    void raiseProgress() { setProgress(progress_ + 2); }

    // Asks the window to put the focus in a control.
    void setFocus(const QString& control) { Q_EMIT focusWanted(control); }

Q_SIGNALS:
    // One control's content changed (text, items, index, visibility; the
    // progress bar under ProgressBar).
    void changed(const QString& control);
    void focusWanted(const QString& control);

private:
    struct Combo {
        QStringList items;
        int index = -1;
        QString text;
    };
    QHash<QString, QString> texts_;
    QHash<QString, Combo> combos_;
    QHash<QString, bool> visible_;
    int progress_ = 0;
};

} // namespace strevant::controller
