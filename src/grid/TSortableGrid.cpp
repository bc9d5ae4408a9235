#include "grid/TSortableGrid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

#include "base/CellValueReader.h"
#include "base/StableOrder.h"
#include "grid/SortableGridModel.h"

namespace ostrune {

namespace {

constexpr int kRowHeight = 16;
constexpr int kDefaultColWidth = 64;
constexpr Qt::KeyboardModifiers kModifiersThatStopSorting =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

using SortKeys = std::vector<double>;
using SortStyle = TSortableGrid::SortStyle;

// The keys of a column read as numbers, date-times or times. With allMustRead, nothing when a
// cell does not read so (the test of a header click); otherwise such cells get the lowest key,
// so that a forced style puts them first and keeps them in order.
std::optional<SortKeys> valueKeys(const QStringList& cells, SortStyle style,
                                  CellValueReader& reader, bool allMustRead) {
  SortKeys keys;
  keys.reserve(static_cast<size_t>(cells.size()));
  for (const QString& cell : cells) {
    std::optional<double> key;
    switch (style) {
      case SortStyle::Numeric:
        key = reader.number(cell);
        break;
      case SortStyle::DateTime:
        key = reader.dateTime(cell);
        break;
      case SortStyle::Time:
        key = reader.time(cell);
        break;
      case SortStyle::Automatic:
      case SortStyle::Text:
        break;
    }
    if (!key && allMustRead) {
      return std::nullopt;
    }
    keys.push_back(key.value_or(-std::numeric_limits<double>::infinity()));
  }
  return keys;
}

// The first of numbers, date-times and times that every cell reads as, with its keys; Text when
// there is none, or no cell at all.
SortStyle detect(const QStringList& cells, CellValueReader& reader, SortKeys* keys) {
  if (cells.isEmpty()) {
    return SortStyle::Text;
  }
  for (const SortStyle style : {SortStyle::Numeric, SortStyle::DateTime, SortStyle::Time}) {
    if (auto read = valueKeys(cells, style, reader, true)) {
      if (keys != nullptr) {
        *keys = std::move(*read);
      }
      return style;
    }
  }
  return SortStyle::Text;
}

// Draws its cells shortened in the middle where they do not fit.
class MiddleElidingDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = Qt::ElideMiddle;
  }
};

// The warning colour: a dark orange that reads on the light base of a table and stays apart
// from the highlight of the selected row.
const QColor kWarningColor(0xb3, 0x4a, 0x00);

}  // namespace

TSortableGrid::TSortableGrid(QWidget* parent)
    : QTableView(parent), model_(new SortableGridModel(this)) {
  model_->setColumnCount(1);
  setModel(model_);

  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the grid, as in a dialog, instead of walking the cells.
  setTabKeyNavigation(false);
  setShowGrid(true);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  verticalScrollBar()->setTracking(true);

  QHeaderView* rows = verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setMinimumSectionSize(kRowHeight);
  rows->setDefaultSectionSize(kRowHeight);

  QHeaderView* columns = horizontalHeader();
  columns->setSectionResizeMode(QHeaderView::Interactive);
  columns->setSectionsMovable(false);
  columns->setSectionsClickable(true);
  // With whole rows selected every column would be highlighted; the header shows only the arrow.
  columns->setHighlightSections(false);
  columns->setStretchLastSection(false);
  columns->setDefaultSectionSize(kDefaultColWidth);
  columns->setSortIndicatorShown(true);
  showSortIndicator();

  // The header flips its arrow on every left click by itself; the arrow must show the last
  // sort instead, also after a click that did not sort (a modifier was held).
  connect(columns, &QHeaderView::sortIndicatorChanged, this, [this](int col, Qt::SortOrder order) {
    if (col != sortColumn_ || order != sortOrder_) {
      showSortIndicator();
    }
  });
  // The header tells a click from the press that starts a resize of a column; only left clicks.
  connect(columns, &QHeaderView::sectionClicked, this, [this](int col) {
    if (headerButton_ == Qt::LeftButton) {
      headerClicked(col, Qt::AscendingOrder);
    }
  });
  columns->viewport()->installEventFilter(this);
}

TSortableGrid::~TSortableGrid() = default;

int TSortableGrid::colCount() const {
  return model_->columnCount();
}

void TSortableGrid::setColCount(int count) {
  const QScopedValueRollback quiet(raiseOnCurrentChange_, false);
  model_->setColumnCount(std::max(count, 1));
  if (sortColumn_ >= colCount()) {
    sortColumn_ = 0;
    sortOrder_ = Qt::AscendingOrder;
  }
  showSortIndicator();
}

int TSortableGrid::rowCount() const {
  return model_->rowCount() + 1;
}

void TSortableGrid::setRowCount(int count) {
  const QScopedValueRollback quiet(raiseOnCurrentChange_, false);
  model_->setDataRowCount(std::max(count, 1) - 1);
}

QString TSortableGrid::cell(int col, int row) const {
  return row == 0 ? model_->headerText(col) : model_->text(col, row - 1);
}

void TSortableGrid::setCell(int col, int row, const QString& text) {
  if (row == 0) {
    model_->setHeaderText(col, text);
  } else {
    model_->setText(col, row - 1, text);
  }
}

void TSortableGrid::setDataRows(std::vector<QStringList> rows) {
  const QScopedValueRollback quiet(raiseOnCurrentChange_, false);
  model_->replaceRows(std::move(rows));
}

void TSortableGrid::setColWidth(int col, int width) {
  if (col >= 0 && col < colCount()) {
    horizontalHeader()->resizeSection(col, std::max(width, 0));
  }
}

int TSortableGrid::colWidth(int col) const {
  return col >= 0 && col < colCount() ? horizontalHeader()->sectionSize(col) : 0;
}

void TSortableGrid::setMiddleElidedColumn(int col) {
  setItemDelegateForColumn(col, new MiddleElidingDelegate(this));
  model_->setToolTipColumn(col);
}

void TSortableGrid::setWarningCells(int col, const QString& text) {
  // The icon fits the row, as a small icon in a list does.
  const int side = kRowHeight - 4;
  setIconSize(QSize(side, side));
  model_->setWarningCells(col, text, kWarningColor,
                          style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this));
}

void TSortableGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  const int across = horizontalScrollBar()->value();
  QTableView::scrollTo(index, hint);
  horizontalScrollBar()->setValue(across);
}

int TSortableGrid::sortColumn() const {
  return sortColumn_;
}

Qt::SortOrder TSortableGrid::sortOrder() const {
  return sortOrder_;
}

void TSortableGrid::sortRows(int col, const SortOptions& options) {
  if (col < 0 || col >= colCount()) {
    return;
  }
  sortColumn_ = col;
  sortOrder_ = options.order;
  showSortIndicator();
  if (model_->rowCount() < 2) {
    return;
  }

  const QStringList cells = model_->columnTexts(col);
  CellValueReader reader;
  SortKeys keys;
  SortStyle style = options.style;
  if (style == SortStyle::Automatic) {
    style = detect(cells, reader, &keys);
  } else if (style != SortStyle::Text) {
    keys = *valueKeys(cells, style, reader, false);
  }
  if (style == SortStyle::Text) {
    keys = collationRanks(cells, options.caseSensitivity);
  }

  const std::vector<int> order = stableOrder(keys, options.order);
  if (!order.empty()) {
    const QScopedValueRollback quiet(raiseOnCurrentChange_, false);
    model_->reorderRows(order);
  }
}

void TSortableGrid::selectCell(int col, int row) {
  if (row < 1 || row >= rowCount() || col < 0 || col >= colCount()) {
    return;
  }
  const QModelIndex index = model_->index(row - 1, col);
  {
    const QScopedValueRollback quiet(raiseOnCurrentChange_, false);
    setCurrentIndex(index);
  }
  scrollTo(index);
  raiseCellSelected(index);
}

int TSortableGrid::currentRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() + 1 : -1;
}

TSortableGrid::SortStyle TSortableGrid::detectStyle(const QStringList& cells) {
  CellValueReader reader;
  return detect(cells, reader, nullptr);
}

void TSortableGrid::mousePressEvent(QMouseEvent* event) {
  {
    // The view makes the cell current before it selects the row; the signal waits for both.
    const QScopedValueRollback quiet(raiseOnCurrentChange_, false);
    QTableView::mousePressEvent(event);
  }
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && index == currentIndex()) {
    raiseCellSelected(index);
  }
}

bool TSortableGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == horizontalHeader()->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        headerButton_ = mouse->button();
        headerSection_ = horizontalHeader()->logicalIndexAt(mouse->position().toPoint());
        headerModifiers_ = mouse->modifiers();
        break;
      }
      case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->button() != headerButton_) {
          break;
        }
        // Seen before the header handles the release, so its sectionClicked finds them here.
        headerModifiers_ |= mouse->modifiers();
        // The header ignores the right button; this grid sorts descending on a right click.
        if (headerButton_ == Qt::RightButton && headerSection_ >= 0 &&
            headerSection_ == horizontalHeader()->logicalIndexAt(mouse->position().toPoint())) {
          headerClicked(headerSection_, Qt::DescendingOrder);
        }
        break;
      }
      default:
        break;
    }
  }
  return QTableView::eventFilter(watched, event);
}

void TSortableGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (raiseOnCurrentChange_ && current.isValid()) {
    raiseCellSelected(current);
  }
}

QItemSelectionModel::SelectionFlags TSortableGrid::selectionCommand(const QModelIndex& index,
                                                                    const QEvent* /*event*/) const {
  if (!index.isValid()) {
    return QItemSelectionModel::NoUpdate;
  }
  return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

void TSortableGrid::headerClicked(int col, Qt::SortOrder order) {
  if ((headerModifiers_ & kModifiersThatStopSorting) != Qt::NoModifier) {
    return;
  }
  sortRows(col, {SortStyle::Automatic, order, Qt::CaseInsensitive});
}

void TSortableGrid::showSortIndicator() {
  horizontalHeader()->setSortIndicator(sortColumn_, sortOrder_);
}

void TSortableGrid::raiseCellSelected(const QModelIndex& index) {
  emit cellSelected(index.column(), index.row() + 1);
}

}  // namespace ostrune
