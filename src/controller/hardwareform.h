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

Q_SIGNALS:
    // One control's content changed (text, items or index).
    void changed(const QString& control);

private:
    struct Combo {
        QStringList items;
        int index = -1;
        QString text;
    };
    QHash<QString, QString> texts_;
    QHash<QString, Combo> combos_;
};

} // namespace strevant::controller
