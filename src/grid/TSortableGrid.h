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
// A sort moves the rows, not the selection: the current cell stays on its data and nothing is
// raised. Header cells are never current or selected. Out-of-range cells read as empty texts,
// and writes to them change nothing.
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

  // At least 1. New columns are empty and 64 pixels wide; when the sort column goes, column 0
  // ascending becomes the sort column.
  int colCount() const;
  void setColCount(int count);
  // Number of rows including the header row; at least 1. New data rows are empty.
  int rowCount() const;
  void setRowCount(int count);

  // Cell texts; row 0 is the header row.
  QString cell(int col, int row) const;
  void setCell(int col, int row, const QString& text);
  // Replaces all data rows at once (rowCount becomes rows.size() + 1); faster than setCell for
  // large tables. Each row is padded or cut to colCount cells. No cell is current afterwards.
  void setDataRows(std::vector<QStringList> rows);

  void setColWidth(int col, int width);
  int colWidth(int col) const;

  // The cells of col that do not fit are shortened in the middle ("/games/kin...aps/city"), so
  // that the beginning and the end of a path both show, and each cell of col shows its whole
  // text as a tool tip.
  void setMiddleElidedColumn(int col);
  // The cells of col that read exactly text stand out as warnings: drawn in a warning colour
  // with the style's warning icon before the text, which stays as it is (for reading and for
  // sorting).
  void setWarningCells(int col, const QString& text);

  // The column and direction of the last sort, shown by the arrow in the header.
  int sortColumn() const;
  Qt::SortOrder sortOrder() const;
  // Sorts the data rows by col, stably. With fewer than two data rows nothing is sorted; the
  // sort column and the arrow still follow. Automatic chooses as a header click does; Text
  // collates in the user's locale (TextCollation) with the given case sensitivity, which only
  // Text uses; with Numeric, DateTime or Time, cells that do not read so sort before all others.
  // A col out of range does nothing.
  void sortRows(int col, const SortOptions& options);

  // Makes (col, row) the current cell, selects its row and scrolls it into view; raises
  // cellSelected once, as a click does, also when the cell was current already. A header cell
  // or a cell out of range: nothing happens.
  void selectCell(int col, int row);
  // The current data row, or -1 when there is none.
  int currentRow() const;

  // The order a header click would choose for a column's cells (for Automatic): Numeric,
  // DateTime or Time when every cell reads so in the user's locale (the formats are listed with
  // CellValueReader), else Text; Text for no cells.
  static SortStyle detectStyle(const QStringList& cells);

 signals:
  // A data cell became the current one: by a click (also on the current cell), by the arrow or
  // page keys or another move of the user's (dragging, typing a cell's first letters), or by
  // selectCell. Raised once per move, after the row is selected; changes of the rows and sorts
  // raise nothing.
  void cellSelected(int col, int row);

 protected:
  // A press on a data cell makes it current and raises cellSelected once, after the row is
  // selected, also when the cell was current already.
  void mousePressEvent(QMouseEvent* event) override;
  // Watches the header for the clicks that sort.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Raises cellSelected when the user moves the current cell (keys, dragging, type-ahead).
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  // Whatever the keys or buttons, the selection is the current row and only that.
  QItemSelectionModel::SelectionFlags selectionCommand(
      const QModelIndex& index, const QEvent* event = nullptr) const override;

 public:
  // Rows are selected whole and there is no horizontal scroll bar: moving to a cell (by a key,
  // by selectCell) scrolls up or down to its row, never sideways, so the first columns stay in
  // view however wide the cell's column is.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 private:
  void headerClicked(int col, Qt::SortOrder order);
  void showSortIndicator();
  void raiseCellSelected(const QModelIndex& index);

  SortableGridModel* model_;
  int sortColumn_ = 0;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  // Off while the grid itself changes rows or columns: moves of the current cell that follow
  // from those are no selection by the user.
  bool raiseOnCurrentChange_ = true;
  // The header press that a release may complete into a click.
  Qt::MouseButton headerButton_ = Qt::NoButton;
  int headerSection_ = -1;
  Qt::KeyboardModifiers headerModifiers_;
};

}  // namespace ostrune
