#pragma once

#include <QStringList>
#include <QTableView>
#include <vector>

namespace ostrune {

class SortableGridModel;

// A string grid that sorts its rows by a column: the package contents table. Rows are counted
// as the cells are, with the fixed header row as row 0 and the data rows from 1. Rows are
// selected whole. A click on a header cell without Shift, Ctrl or Alt sorts by that column
// (right button: descending), choosing numbers, date-and-time, time or text from the column's
// contents; rows with equal cells keep their order, and fewer than two data rows are not sorted.
class TSortableGrid : public QTableView {
  Q_OBJECT

 public:
  // How a sort compares the cells of its column.
  enum class SortStyle { Automatic, Numeric, DateTime, Time, Text };
  struct SortOptions {
    SortStyle style = SortStyle::Automatic;
    Qt::SortOrder order = Qt::AscendingOrder;
    Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive;
  };

  explicit TSortableGrid(QWidget* parent = nullptr);
  ~TSortableGrid() override;

  int colCount() const;
  void setColCount(int count);
  // Number of rows including the header row; at least 1. New data rows are empty.
  int rowCount() const;
  void setRowCount(int count);

  // Cell texts; row 0 is the header row.
  QString cell(int col, int row) const;
  void setCell(int col, int row, const QString& text);
  // Replaces all data rows at once (rowCount becomes rows.size() + 1); faster than setCell for
  // large tables.
  void setDataRows(std::vector<QStringList> rows);

  void setColWidth(int col, int width);
  int colWidth(int col) const;

  // The column and direction of the last sort, shown by the arrow in the header.
  int sortColumn() const;
  Qt::SortOrder sortOrder() const;
  // Sorts the data rows by col, stably. With fewer than two data rows nothing is sorted; the
  // sort column and the arrow still follow.
  void sortRows(int col, const SortOptions& options);

  // Makes (col, row) the current cell and selects its row; raises cellSelected as a click does.
  void selectCell(int col, int row);
  // The current data row, or -1 when there is none.
  int currentRow() const;

  // The order a header click would choose for a column's cells (for Automatic).
  static SortStyle detectStyle(const QStringList& cells);

 signals:
  // A data cell became the current one: by a click (also on the current cell), by the arrow or
  // page keys, or by selectCell.
  void cellSelected(int col, int row);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SortableGridModel* model_;
};

}  // namespace ostrune
