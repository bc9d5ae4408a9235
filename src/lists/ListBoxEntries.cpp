#include "lists/ListBoxEntries.h"

#include <QListWidget>

#include "lists/MapList.h"

namespace ostrune {

QStringList listBoxEntries(const QListWidget& list) {
  QStringList entries;
  entries.reserve(list.count());
  for (int i = 0; i < list.count(); ++i) {
    entries.append(list.item(i)->text());
  }
  return entries;
}

QStringList selectedListBoxEntries(const QListWidget& list) {
  QStringList entries;
  for (int i = 0; i < list.count(); ++i) {
    if (list.item(i)->isSelected()) {
      entries.append(list.item(i)->text());
    }
  }
  return entries;
}

bool deleteSelectedEntries(QListWidget& list) {
  bool any = false;
  // From the bottom up, so that the rows still to be looked at keep their numbers.
  for (int i = list.count() - 1; i >= 0; --i) {
    if (list.item(i)->isSelected()) {
      delete list.takeItem(i);
      any = true;
    }
  }
  return any;
}

void RemoveBlankLines(QListWidget& list) {
  for (int i = list.count() - 1; i >= 0; --i) {
    if (list.item(i)->text().isEmpty()) {
      delete list.takeItem(i);
    }
  }
}

void enableWhileFilled(const QListWidget& list, std::initializer_list<QWidget*> controls) {
  const bool any = list.count() > 0;
  for (QWidget* control : controls) {
    control->setEnabled(any);
  }
}

void addToMapList(QListWidget& list, const QStringList& names) {
  for (const QString& name : names) {
    const qsizetype place = mapListInsertIndex(listBoxEntries(list), name);
    if (place >= 0) {
      list.insertItem(static_cast<int>(place), name);
    }
  }
}

void replaceMapList(QListWidget& list, QStringList entries) {
  sortMapList(entries);
  list.clear();
  list.addItems(entries);
}

}  // namespace ostrune
