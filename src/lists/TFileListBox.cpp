#include "lists/TFileListBox.h"

#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QStyle>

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

void TFileListBox::readFileNames() {
  clear();
  const QDir folder(directory_);
  // Without QDir::System, devices, FIFOs and sockets stay out; without QDir::Hidden, hidden
  // files do; without QDir::CaseSensitive, the patterns ignore letter case.
  const QStringList names = folder.entryList(nameFilters(mask_), QDir::Files,
                                             QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
  const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
  for (const QString& name : names) {
    // A name that is not valid in the file-name encoding comes back altered and would name no
    // file: nothing could open it later, so it is not offered.
    if (!QFileInfo::exists(folder.filePath(name))) {
      continue;
    }
    addItem(new QListWidgetItem(icon, name));
  }
}

}  // namespace ostrune
