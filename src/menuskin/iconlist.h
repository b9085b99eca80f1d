#pragma once

// The picture lists of the menu control: keyed collections of IconEntry
// values in the order of adding, keys compared without regard to case, one
// entry per key.

#include "menuskin/velloran_global.h"
#include "platform/controlhost.h"

#include <QList>
#include <QString>

namespace velloran {

struct IconEntry {
    strevant::platform::ControlPicture Picture;
    strevant::platform::OleColor MaskColor = 0;
    QString Key;

    // An entry counts for the look-ups only when it holds a picture.
    bool hasPicture() const { return Picture.hasImage(); }
    friend bool operator==(const IconEntry& a, const IconEntry& b)
    {
        return a.Picture == b.Picture && a.MaskColor == b.MaskColor && a.Key == b.Key;
    }
};

class VELLORAN_EXPORT IconList {
public:
    // False (and nothing added) when the key is present.
    bool add(const QString& key, const IconEntry& entry);
    bool remove(const QString& key);
    // Gives the entry at index (0-based) a new key and value in its place;
    // false (and nothing changed) when another entry holds the key.
    bool replace(int index, const QString& key, const IconEntry& entry);
    void clear() { entries_.clear(); }
    const IconEntry* find(const QString& key) const;
    int count() const { return static_cast<int>(entries_.size()); }
    bool isEmpty() const { return entries_.isEmpty(); }
    // 0-based, in the order of adding.
    const IconEntry& at(int index) const { return entries_.at(index).second; }
    const QString& keyAt(int index) const { return entries_.at(index).first; }

    friend bool operator==(const IconList& a, const IconList& b) { return a.entries_ == b.entries_; }

private:
    qsizetype indexOf(const QString& key) const;
    QList<std::pair<QString, IconEntry>> entries_;
};

} // namespace velloran
