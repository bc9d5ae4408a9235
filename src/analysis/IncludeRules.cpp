#include "analysis/IncludeRules.h"

#include "base/SortedList.h"

namespace ostrune {
namespace {

const QString kPlaceholder = QStringLiteral("<MAP>");

// Longest part that a map name drops from its last "." on; longer extensions keep the rest.
constexpr qsizetype kMaxExtensionDropped = 100;

}  // namespace

bool IsIncludeRule(const QString& entry) {
  // Every line of an include list is asked: the search without regard to case, which folds each
  // letter, only for a line that holds the placeholder's "<", which has no other case.
  return entry.contains(QLatin1Char('<')) && entry.contains(kPlaceholder, Qt::CaseInsensitive);
}

QString mapNameOf(const QString& mapListEntry) {
  const qsizetype dot = mapListEntry.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) {
    return mapListEntry;
  }
  QString name = mapListEntry;
  name.remove(dot, kMaxExtensionDropped);
  return name;
}

QString expandRuleFor(const QString& rule, const QString& mapName) {
  QString expansion;
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = rule.indexOf(kPlaceholder, from, Qt::CaseInsensitive);
    if (at < 0) {
      break;
    }
    expansion += QStringView(rule).mid(from, at - from);
    expansion += mapName;
    from = at + kPlaceholder.size();
  }
  expansion += QStringView(rule).mid(from);
  return expansion;
}

void ExpandIncludeRule(const QString& rule, RuleMode mode, const QStringList& mapList,
                       SortedList& packageList,
                       const std::function<void(const QString& entry)>& added) {
  for (const QString& map : mapList) {
    const QString expansion = expandRuleFor(rule, mapNameOf(map));
    if (mode == RuleMode::Add) {
      if (packageList.add(expansion) && added) {
        added(expansion);
      }
    } else {
      packageList.remove(expansion);
    }
  }
}

void ApplyIncludeEntries(
    const QStringList& entries, RuleMode mode, const QStringList& mapList, SortedList& packageList,
    const std::function<void(const QString& entry, const QString& includeEntry)>& added) {
  for (const QString& entry : entries) {
    if (IsIncludeRule(entry)) {
      std::function<void(const QString&)> addedByRule;
      if (added) {
        addedByRule = [&added, &entry](const QString& expansion) { added(expansion, entry); };
      }
      ExpandIncludeRule(entry, mode, mapList, packageList, addedByRule);
    } else if (mode == RuleMode::Add) {
      if (packageList.add(entry) && added) {
        added(entry, entry);
      }
    } else {
      packageList.remove(entry);
    }
  }
}

}  // namespace ostrune
