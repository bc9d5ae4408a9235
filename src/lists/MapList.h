#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace ostrune {

// The map list's order: ascending by the user locale's collation, letter case ignored.

// Puts entries into the map list's order; entries that compare equal (repeats from a loaded
// file) keep their order.
void sortMapList(QStringList& entries);

// Where Add puts name into entries, which are in the map list's order: its sorted place, or -1
// when an entry equal to it with letter case ignored is there already (Add then adds nothing).
qsizetype mapListInsertIndex(const QStringList& entries, QStringView name);

}  // namespace ostrune
