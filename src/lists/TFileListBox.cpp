#include "lists/TFileListBox.h"

#include <QDir>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "base/TextCollation.h"
#include "files/DirectoryEntries.h"
#include "lists/ListBoxEntries.h"

namespace ostrune {
namespace {

// The mask's patterns as directory name filters.
QStringList nameFilters(const QString& mask) {
  QStringList filters;
  for (const QString& pattern : mask.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // On Windows "*.*" also matches names without a dot; a name filter would not.
    filters.append(pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
  }
  return filters;
}

}  // namespace

TFileListBox::TFileListBox(QWidget* parent)
    : QListWidget(parent),
      directory_(QDir::toNativeSeparators(QDir::currentPath())),
      mask_(QStringLiteral("*.*")) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setIconSize(QSize(16, 16));  // a small icon, as in the classic list
  readFileNames();
}

void TFileListBox::setDirectory(const QString& folder) {
  if (folder == directory_) {
    return;
  }
  directory_ = folder;
  readFileNames();
}

void TFileListBox::setMask(const QString& mask) {
  if (mask == mask_) {
    return;
  }
  mask_ = mask;
  readFileNames();
}

QStringList TFileListBox::selectedFileNames() const {
  return selectedListBoxEntries(*this);
}

void TFileListBox::refresh() {
  const QStringList selected = selectedFileNames();
  const QString current = currentItem() != nullptr ? currentItem()->text() : QString();
  const QListWidgetItem* first = itemAt(0, 0);
  const QString top = first != nullptr ? first->text() : QString();
  const int scrolled = verticalScrollBar()->value();
  readFileNames();
  for (int row = 0; row < count(); ++row) {
    QListWidgetItem* entry = item(row);
    if (selected.contains(entry->text())) {
      entry->setSelected(true);
    }
    if (entry->text() == current) {
      setCurrentItem(entry, QItemSelectionModel::NoUpdate);
    }
  }
  doItemsLayout();
  const QList<QListWidgetItem*> atTop =
      top.isEmpty() ? QList<QListWidgetItem*>() : findItems(top, Qt::MatchExactly);
  if (!atTop.isEmpty()) {
    scrollToItem(atTop.constFirst(), QAbstractItemView::PositionAtTop);
  } else {
    verticalScrollBar()->setValue(scrolled);
  }
}

void TFileListBox::setListsForeignNames(bool listed) {
  if (listed == listsForeignNames_) {
    return;
  }
  listsForeignNames_ = listed;
  readFileNames();
}

void TFileListBox::readFileNames() {
  clear();
  const QStringList filters = nameFilters(mask_);
  const QByteArray folder = nativePathOf(directory_);
  QStringList names;
  listDirectory(folder, [&](const DirectoryEntry& entry) {
    // Hidden files stay out, and so do folders and devices, FIFOs and sockets; a link counts as
    // what it leads to. The patterns ignore letter case.
    if (entry.name.startsWith(QLatin1Char('.')) || (entry.foreign && !listsForeignNames_) ||
        !QDir::match(filters, entry.name)) {
      return;
    }
    const bool file = entry.kind == EntryKind::Link
                          ? kindOfNativePath(folder + '/' + entry.native) == EntryKind::File
                          : entry.kind == EntryKind::File;
    if (file) {
      names.append(entry.name);
    }
  });
  const TextCollation collation(Qt::CaseInsensitive);
  std::stable_sort(names.begin(), names.end(),
                   [&](const QString& a, const QString& b) { return collation.compare(a, b) < 0; });
  const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
  for (const QString& name : names) {
    addItem(new QListWidgetItem(icon, name));
  }
}

}  // namespace ostrune
