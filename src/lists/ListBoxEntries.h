#pragma once

#include <QStringList>
#include <initializer_list>

class QListWidget;
class QWidget;

namespace ostrune {

// The list controls of the main window (the map list and the include list) as lists of entries.

// Every entry, top to bottom.
QStringList listBoxEntries(const QListWidget& list);
// The selected entries, top to bottom (not in the order in which they were selected).
QStringList selectedListBoxEntries(const QListWidget& list);
// Deletes the selected entries; the others keep their order. Returns false, changing nothing,
// when none is selected.
bool deleteSelectedEntries(QListWidget& list);
// Deletes every entry whose text is empty; the others keep their order.
void RemoveBlankLines(QListWidget& list);

// Enables controls while list holds at least one entry and disables them while it is empty:
// the buttons that act on a list's entries.
void enableWhileFilled(const QListWidget& list, std::initializer_list<QWidget*> controls);

// Adds each name to the map list, which is kept sorted, at its sorted place, unless an entry
// equal to it with letter case ignored is there already. The other entries keep their
// selection.
void addToMapList(QListWidget& list, const QStringList& names);
// Replaces the whole map list with entries, in the map list's order; repeats stay.
void replaceMapList(QListWidget& list, QStringList entries);

}  // namespace ostrune
