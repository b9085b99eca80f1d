/*
 * Keeps the entries as key/value pairs in a list that indexOf searches linearly, comparing keys
 * without regard to case. add, remove, find and replace all go through indexOf, so keys that
 * differ only in case count as the same key.
 */
#include "menuskin/iconlist.h"

namespace velloran {

qsizetype IconList::indexOf(const QString& key) const
{
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].first.compare(key, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

bool IconList::add(const QString& key, const IconEntry& entry)
{
    if (indexOf(key) >= 0) {
        return false;
    }
    entries_.append({key, entry});
    return true;
}

bool IconList::remove(const QString& key)
{
    const qsizetype i = indexOf(key);
    if (i < 0) {
        return false;
    }
    entries_.removeAt(i);
    return true;
}

const IconEntry* IconList::find(const QString& key) const
{
    const qsizetype i = indexOf(key);
    return i >= 0 ? &entries_[i].second : nullptr;
}

bool IconList::replace(int index, const QString& key, const IconEntry& entry)
{
    const qsizetype other = indexOf(key);
    // The key may already belong to the entry being replaced, in any case, because other == index
    // is allowed.
    if (index < 0 || index >= entries_.size() || (other >= 0 && other != index)) {
        return false;
    }
    // The stored entry's Key is overwritten with the new key, so the pair's key and the entry's
    // Key always agree.
    IconEntry kept = entry;
    kept.Key = key;
    entries_[index] = {key, kept};
    return true;
}

} // namespace velloran
