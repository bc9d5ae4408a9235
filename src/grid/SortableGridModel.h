#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QStringList>
#include <vector>

namespace ostrune {

// The cells behind a TSortableGrid: one header text per column (the grid's row 0, shown as the
// horizontal header) and the data rows, which are the model's rows 0, 1, ... (the grid's rows
// 1, 2, ...). Every data row holds exactly columnCount() texts. The cells are read-only to the
// view; they change only through the grid.
class SortableGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit SortableGridModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Adds empty columns or drops the last ones; count is at least 0.
  void setColumnCount(int count);
  // Adds empty data rows at the end or drops the last ones; count is at least 0.
  void setDataRowCount(int count);

  // Out-of-range reads give an empty text; out-of-range writes change nothing.
  QString headerText(int column) const;
  void setHeaderText(int column, const QString& text);
  QString text(int column, int row) const;
  void setText(int column, int row, const QString& text);

  // Replaces every data row in one model reset. Rows shorter than columnCount() are padded with
  // empty texts; texts beyond it are dropped.
  void replaceRows(std::vector<QStringList> rows);

  // The texts of one column, top to bottom.
  QStringList columnTexts(int column) const;
  // Puts the rows in a new order in one layout change: new row i is the old row order[i].
  // order must be a permutation of 0 .. rowCount() - 1. Persistent indexes (the view's current
  // cell and selection) follow their rows.
  void reorderRows(const std::vector<int>& order);

  const std::vector<QStringList>& rows() const { return rows_; }

  // The data cells of column that read exactly text are drawn as a warning: in color, with
  // icon before the text. The text itself stays as it is, for reading and sorting.
  void setWarningCells(int column, const QString& text, const QColor& color, const QIcon& icon);
  // The data cells of column show their whole text as a tool tip.
  void setToolTipColumn(int column);

 private:
  bool isWarning(const QModelIndex& index) const;

  QStringList header_;
  std::vector<QStringList> rows_;
  int warningColumn_ = -1;
  QString warningText_;
  QColor warningColor_;
  QIcon warningIcon_;
  int toolTipColumn_ = -1;
};

}  // namespace ostrune
