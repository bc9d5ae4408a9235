#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace ostrune {

class SortedList;

// An include rule names one file per map: the placeholder "<MAP>", in any letter case, stands
// for each map's name.
bool IsIncludeRule(const QString& entry);

// The name of a map list entry as rules use it: the entry with at most 100 characters removed
// from its last "." on (the whole entry when it has no ".").
QString mapNameOf(const QString& mapListEntry);

// The rule with every placeholder, in any letter case, replaced by mapName.
QString expandRuleFor(const QString& rule, const QString& mapName);

enum class RuleMode { Add, Remove };

// For each map of the map list, in list order: adds the rule's expansion to packageList, or
// removes the equal entry from it. Nothing is converted or checked. added, when given, is told
// each expansion that an add put into the list (not those it held already).
void ExpandIncludeRule(const QString& rule, RuleMode mode, const QStringList& mapList,
                       SortedList& packageList,
                       const std::function<void(const QString& entry)>& added = {});

// For each include entry, in order: a rule through ExpandIncludeRule in the given mode; any other
// entry added to packageList unchanged, or removed from it where it is found. added, when given,
// is told each package entry that an add put into the list, with the include entry it came from.
void ApplyIncludeEntries(
    const QStringList& entries, RuleMode mode, const QStringList& mapList, SortedList& packageList,
    const std::function<void(const QString& entry, const QString& includeEntry)>& added = {});

}  // namespace ostrune
