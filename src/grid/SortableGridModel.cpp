/*
 * Keeps a header text per column and a list of text rows, and tells attached views about each
 * change to them. The header's length is the column count, and resizing or replacing rows fits
 * them to that length, which is what lets the cell reads subscript without a bounds check of their
 * own. Changes of size, order or whole content run between a begin and an end notification, while
 * a single text is changed first and announced afterwards. Setters that would change nothing
 * return before any signal.
 */
#include "grid/SortableGridModel.h"

#include <algorithm>

namespace ostrune {

namespace {

// Brings a row to exactly count texts, padding with empty ones.
void fitRow(QStringList& row, qsizetype count) {
  row.resize(count);
}

}  // namespace

SortableGridModel::SortableGridModel(QObject* parent) : QAbstractTableModel(parent) {}

int SortableGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SortableGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(header_.size());
}

QVariant SortableGridModel::data(const QModelIndex& index, int role) const {
  // Refuses invalid indexes, those of another model and those past the last row or column, so the
  // subscripts below stay in range.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
    return {};
  }
  switch (role) {
    case Qt::DisplayRole:
      return rows_[static_cast<size_t>(index.row())][index.column()];
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignTop));
    case Qt::ForegroundRole:
      return isWarning(index) ? QVariant(warningColor_) : QVariant();
    case Qt::DecorationRole:
      return isWarning(index) ? QVariant(warningIcon_) : QVariant();
    case Qt::ToolTipRole:
      if (index.column() == toolTipColumn_) {
        return rows_[static_cast<size_t>(index.row())][index.column()];
      }
      return {};
    default:
      return {};
  }
}

bool SortableGridModel::isWarning(const QModelIndex& index) const {
  return index.column() == warningColumn_ &&
         rows_[static_cast<size_t>(index.row())][index.column()] == warningText_;
}

void SortableGridModel::setWarningCells(int column, const QString& text, const QColor& color,
                                        const QIcon& icon) {
  warningColumn_ = column;
  warningText_ = text;
  warningColor_ = color;
  warningIcon_ = icon;
  // The signal needs real corner cells. Without rows or with a column outside the table only the
  // settings are stored; data() consults them on each call, so cells added later follow them too.
  if (!rows_.empty() && column >= 0 && column < columnCount()) {
    emit dataChanged(index(0, column), index(rowCount() - 1, column),
                     {Qt::ForegroundRole, Qt::DecorationRole});
  }
}

void SortableGridModel::setToolTipColumn(int column) {
  toolTipColumn_ = column;
}

QVariant SortableGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= header_.size()) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  switch (role) {
    case Qt::DisplayRole:
      return header_[section];
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
      return {};
  }
}

Qt::ItemFlags SortableGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) {
    return Qt::NoItemFlags;
  }
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void SortableGridModel::setColumnCount(int count) {
  count = std::max(count, 0);
  const int old = columnCount();
  if (count == old) {
    return;
  }
  // The ranges include both ends and must be announced before the header changes, because
  // columnCount() reads its length. Growing from 3 to 5 inserts columns 3 to 4; shrinking from 5
  // to 3 removes the same two.
  if (count > old) {
    beginInsertColumns(QModelIndex(), old, count - 1);
  } else {
    beginRemoveColumns(QModelIndex(), count, old - 1);
  }
  fitRow(header_, count);
  for (QStringList& row : rows_) {
    fitRow(row, count);
  }
  if (count > old) {
    endInsertColumns();
  } else {
    endRemoveColumns();
  }
}

void SortableGridModel::setDataRowCount(int count) {
  count = std::max(count, 0);
  const int old = rowCount();
  if (count == old) {
    return;
  }
  if (count > old) {
    beginInsertRows(QModelIndex(), old, count - 1);
    QStringList empty;
    fitRow(empty, header_.size());
    rows_.resize(static_cast<size_t>(count), empty);
    endInsertRows();
  } else {
    beginRemoveRows(QModelIndex(), count, old - 1);
    rows_.resize(static_cast<size_t>(count));
    endRemoveRows();
  }
}

QString SortableGridModel::headerText(int column) const {
  // value() gives an empty text for a column out of range, where operator[] would not check.
  return header_.value(column);
}

void SortableGridModel::setHeaderText(int column, const QString& text) {
  if (column < 0 || column >= header_.size() || header_[column] == text) {
    return;
  }
  header_[column] = text;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

QString SortableGridModel::text(int column, int row) const {
  if (row < 0 || row >= rowCount()) {
    return {};
  }
  return rows_[static_cast<size_t>(row)].value(column);
}

void SortableGridModel::setText(int column, int row, const QString& text) {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
    return;
  }
  QString& cell = rows_[static_cast<size_t>(row)][column];
  if (cell == text) {
    return;
  }
  cell = text;
  const QModelIndex changed = index(row, column);
  emit dataChanged(changed, changed, {Qt::DisplayRole});
}

void SortableGridModel::replaceRows(std::vector<QStringList> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  // Rows are fitted before the reset ends, so no view reads one of the wrong length.
  for (QStringList& row : rows_) {
    fitRow(row, header_.size());
  }
  endResetModel();
}

QStringList SortableGridModel::columnTexts(int column) const {
  QStringList texts;
  if (column < 0 || column >= columnCount()) {
    return texts;
  }
  texts.reserve(static_cast<qsizetype>(rows_.size()));
  for (const QStringList& row : rows_) {
    texts.append(row[column]);
  }
  return texts;
}

void SortableGridModel::reorderRows(const std::vector<int>& order) {
  Q_ASSERT(order.size() == rows_.size());
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

  std::vector<QStringList> sorted;
  sorted.reserve(rows_.size());
  // The inverse of order, needed to move indexes from old rows to new ones. With order {2, 0, 1},
  // old row 2 becomes row 0, old row 0 becomes row 1 and old row 1 becomes row 2, so this holds
  // {1, 2, 0}.
  std::vector<int> newRowOf(rows_.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const auto old = static_cast<size_t>(order[i]);
    // Moving empties the old row, so order must name each old row exactly once.
    sorted.push_back(std::move(rows_[old]));
    newRowOf[old] = static_cast<int>(i);
  }
  rows_ = std::move(sorted);

  // Fetched only after layoutAboutToBeChanged, since a selection model stores its ranges as
  // persistent indexes in answer to that signal. They must be changed before layoutChanged, when
  // views read them again.
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& old : from) {
    to.append(old.isValid() ? index(newRowOf[static_cast<size_t>(old.row())], old.column())
                            : QModelIndex());
  }
  changePersistentIndexList(from, to);

  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace ostrune
