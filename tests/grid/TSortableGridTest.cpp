#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

#include "TestSupport.h"
#include "grid/TSortableGrid.h"

namespace ostrune {
namespace {

using SortStyle = TSortableGrid::SortStyle;

// A shown grid with the model checked by Qt's model tester after every change; the locale is
// the en_US one that the test main sets.
class SortableGridTest : public ::testing::Test {
 public:
  void SetUp() override {
    grid_.resize(400, 300);
    grid_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
    tester_ = std::make_unique<QAbstractItemModelTester>(
        grid_.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  }

  // Fills the data rows; the header row reads "c0", "c1", ...
  void fill(const std::vector<QStringList>& rows) {
    const int cols = rows.empty() ? 1 : static_cast<int>(rows.front().size());
    grid_.setColCount(cols);
    for (int col = 0; col < cols; ++col) {
      grid_.setCell(col, 0, QStringLiteral("c%1").arg(col));
    }
    grid_.setDataRows(rows);
  }

  QStringList column(int col) const {
    QStringList texts;
    for (int row = 1; row < grid_.rowCount(); ++row) {
      texts << grid_.cell(col, row);
    }
    return texts;
  }

  void clickHeader(int col, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {}) {
    QHeaderView* header = grid_.horizontalHeader();
    const QPoint centre(header->sectionViewportPosition(col) + header->sectionSize(col) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), button, modifiers, centre);
  }

  void clickCell(int col, int row, Qt::KeyboardModifiers modifiers = {}) {
    const QRect cell = grid_.visualRect(grid_.model()->index(row - 1, col));
    QTest::mouseClick(grid_.viewport(), Qt::LeftButton, modifiers, cell.center());
  }

  TSortableGrid grid_;
  std::unique_ptr<QAbstractItemModelTester> tester_;
};

TEST_F(SortableGridTest, RowZeroIsTheHeaderAndRowCountsIncludeIt) {
  grid_.setColCount(2);
  grid_.setRowCount(3);
  grid_.setCell(0, 0, "File Name");
  grid_.setCell(1, 2, "bsp");
  EXPECT_EQ(grid_.model()->rowCount(), 2);
  EXPECT_EQ(grid_.model()->headerData(0, Qt::Horizontal).toString(), "File Name");
  EXPECT_EQ(grid_.model()->index(1, 1).data().toString(), "bsp");
  EXPECT_EQ(grid_.cell(1, 2), "bsp");
  EXPECT_EQ(grid_.cell(0, 1), "");

  grid_.setRowCount(0);
  EXPECT_EQ(grid_.rowCount(), 1);
  EXPECT_EQ(grid_.cell(0, 0), "File Name");

  grid_.setDataRows({{"a", "b", "dropped"}, {"c"}});
  EXPECT_EQ(grid_.rowCount(), 3);
  EXPECT_EQ(column(0), (QStringList{"a", "c"}));
  EXPECT_EQ(column(1), (QStringList{"b", ""}));
  EXPECT_EQ(grid_.rowHeight(0), 16);
  EXPECT_FALSE(grid_.model()->flags(grid_.model()->index(0, 0)).testFlag(Qt::ItemIsEditable));
}

struct HeaderSortCase {
  const char* name;
  QStringList cells;
  Qt::MouseButton button;
  QStringList expected;
};
void PrintTo(const HeaderSortCase& c, std::ostream* os) {
  *os << c.name;
}

class HeaderClickSort : public SortableGridTest,
                        public ::testing::WithParamInterface<HeaderSortCase> {};

TEST_P(HeaderClickSort, ChoosesTheComparisonFromTheCells) {
  const HeaderSortCase& c = GetParam();
  std::vector<QStringList> rows;
  for (const QString& cell : c.cells) {
    rows.push_back({"x", cell});
  }
  fill(rows);
  QSignalSpy selected(&grid_, &TSortableGrid::cellSelected);

  clickHeader(1, c.button);

  EXPECT_EQ(column(1), c.expected);
  const Qt::SortOrder order =
      c.button == Qt::RightButton ? Qt::DescendingOrder : Qt::AscendingOrder;
  EXPECT_EQ(grid_.sortColumn(), 1);
  EXPECT_EQ(grid_.sortOrder(), order);
  EXPECT_EQ(grid_.horizontalHeader()->sortIndicatorSection(), 1);
  EXPECT_EQ(grid_.horizontalHeader()->sortIndicatorOrder(), order);
  EXPECT_EQ(selected.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderClickSort,
    ::testing::Values(
        HeaderSortCase{"Numbers",
                       {"10", "9", "-1.5", "100", "1e1"},
                       Qt::LeftButton,
                       {"-1.5", "9", "10", "1e1", "100"}},
        HeaderSortCase{"NumbersDescending",
                       {"10", "9", "-1.5", "100"},
                       Qt::RightButton,
                       {"100", "10", "9", "-1.5"}},
        HeaderSortCase{
            "TextIgnoringCase", {"b", "C", "a", "10"}, Qt::LeftButton, {"10", "a", "b", "C"}},
        HeaderSortCase{"TextDescending", {"b", "C", "a"}, Qt::RightButton, {"C", "b", "a"}},
        HeaderSortCase{"DatesAndTimes",
                       {"12/31/2023", "1/2/2023 1:05 PM", "6/1/23", "1/2/2023 9:30 AM"},
                       Qt::LeftButton,
                       {"1/2/2023 9:30 AM", "1/2/2023 1:05 PM", "6/1/23", "12/31/2023"}},
        HeaderSortCase{"Times",
                       {"1:05 PM", "9:30 AM", "12:00 AM", "13:00:30"},
                       Qt::LeftButton,
                       {"12:00 AM", "9:30 AM", "13:00:30", "1:05 PM"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SortableGridTest, HeaderClickSortIsStableInBothDirections) {
  // Equal keys: "b"/"B" as text ignoring case; the second column tells the rows apart. More
  // rows than a small-range insertion sort handles, so an unstable sort would show.
  std::vector<QStringList> rows;
  QStringList odd;
  QStringList even;
  for (int i = 0; i < 40; ++i) {
    const QString tag = QString::number(i);
    rows.push_back({i % 2 == 1 ? "a" : (i % 4 == 0 ? "b" : "B"), tag});
    (i % 2 == 1 ? odd : even) << tag;
  }
  fill(rows);
  clickHeader(0, Qt::LeftButton);
  EXPECT_EQ(column(1), odd + even);
  clickHeader(0, Qt::RightButton);
  EXPECT_EQ(column(1), even + odd);

  // Equal keys as numbers although the texts differ.
  fill({{"1.0", "1"}, {"0", "2"}, {"1", "3"}, {"01", "4"}});
  clickHeader(0, Qt::LeftButton);
  EXPECT_EQ(column(1), (QStringList{"2", "1", "3", "4"}));
  clickHeader(0, Qt::RightButton);
  EXPECT_EQ(column(1), (QStringList{"1", "3", "4", "2"}));
}

TEST_F(SortableGridTest, HeaderClickWithAModifierDoesNotSort) {
  fill({{"b", "2"}, {"a", "1"}});
  for (const Qt::KeyboardModifier modifier :
       {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
    clickHeader(1, Qt::LeftButton, modifier);
    clickHeader(1, Qt::RightButton, modifier);
    EXPECT_EQ(column(1), (QStringList{"2", "1"})) << modifier;
    EXPECT_EQ(grid_.sortColumn(), 0);
    EXPECT_EQ(grid_.horizontalHeader()->sortIndicatorSection(), 0);
    EXPECT_EQ(grid_.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
  }
}

TEST_F(SortableGridTest, FewerThanTwoDataRowsAreNotSorted) {
  for (const int dataRows : {0, 1}) {
    grid_.setColCount(2);
    grid_.setRowCount(dataRows + 1);
    QSignalSpy layouts(grid_.model(), &QAbstractItemModel::layoutChanged);
    clickHeader(1, Qt::RightButton);
    EXPECT_EQ(layouts.count(), 0) << dataRows;
    // The sort column and the arrow follow all the same.
    EXPECT_EQ(grid_.sortColumn(), 1);
    EXPECT_EQ(grid_.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    grid_.sortRows(0, {});
  }
}

TEST_F(SortableGridTest, SortMovesRowsInOneLayoutChangeAndTheSelectionFollows) {
  std::vector<QStringList> rows;
  for (int i = 0; i < 500; ++i) {
    rows.push_back({QStringLiteral("name%1").arg(499 - i), QString::number(i)});
  }
  fill(rows);
  grid_.selectCell(0, 3);  // "name497"
  QSignalSpy selected(&grid_, &TSortableGrid::cellSelected);
  QSignalSpy layouts(grid_.model(), &QAbstractItemModel::layoutChanged);
  QSignalSpy changes(grid_.model(), &QAbstractItemModel::dataChanged);
  QSignalSpy moves(grid_.model(), &QAbstractItemModel::rowsMoved);
  QSignalSpy resets(grid_.model(), &QAbstractItemModel::modelReset);

  grid_.sortRows(1, {SortStyle::Numeric, Qt::DescendingOrder, Qt::CaseSensitive});

  EXPECT_EQ(grid_.cell(1, 1), "499");
  EXPECT_EQ(layouts.count(), 1);
  EXPECT_EQ(changes.count() + moves.count() + resets.count(), 0);
  EXPECT_EQ(selected.count(), 0);
  EXPECT_EQ(grid_.cell(0, grid_.currentRow()), "name497");
  EXPECT_EQ(grid_.selectionModel()->selectedRows(0).value(0).row(), grid_.currentRow() - 1);
}

struct ProgrammaticSortCase {
  const char* name;
  QStringList cells;
  TSortableGrid::SortOptions options;
  QStringList expected;
};
void PrintTo(const ProgrammaticSortCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgrammaticSort : public SortableGridTest,
                         public ::testing::WithParamInterface<ProgrammaticSortCase> {};

TEST_P(ProgrammaticSort, UsesTheGivenOptions) {
  const ProgrammaticSortCase& c = GetParam();
  std::vector<QStringList> rows;
  for (const QString& cell : c.cells) {
    rows.push_back({cell, "same"});
  }
  fill(rows);
  clickHeader(1, Qt::RightButton);  // the arrow points down before the sort; no row moves

  grid_.sortRows(0, c.options);

  EXPECT_EQ(column(0), c.expected);
  EXPECT_EQ(grid_.horizontalHeader()->sortIndicatorOrder(), c.options.order);
  EXPECT_EQ(grid_.sortOrder(), c.options.order);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgrammaticSort,
    ::testing::Values(
        ProgrammaticSortCase{"CaseSensitiveText",
                             {"City1", "city1", "apple", "City1"},
                             {SortStyle::Text, Qt::AscendingOrder, Qt::CaseSensitive},
                             {"apple", "city1", "City1", "City1"}},
        ProgrammaticSortCase{"CaseInsensitiveTextKeepsOrder",
                             {"City1", "city1", "apple"},
                             {SortStyle::Text, Qt::AscendingOrder, Qt::CaseInsensitive},
                             {"apple", "City1", "city1"}},
        ProgrammaticSortCase{"TextDoesNotReadNumbers",
                             {"9", "10", "1"},
                             {SortStyle::Text, Qt::AscendingOrder, Qt::CaseSensitive},
                             {"1", "10", "9"}},
        ProgrammaticSortCase{"ForcedNumbersPutOtherCellsFirst",
                             {"9", "x", "10", "y"},
                             {SortStyle::Numeric, Qt::AscendingOrder, Qt::CaseSensitive},
                             {"x", "y", "9", "10"}},
        ProgrammaticSortCase{"AutomaticDescending",
                             {"9", "10", "1"},
                             {SortStyle::Automatic, Qt::DescendingOrder, Qt::CaseInsensitive},
                             {"10", "9", "1"}}),
    [](const auto& test) { return std::string(test.param.name); });

struct DetectCase {
  QStringList cells;
  SortStyle expected;
};

TEST(SortableGridDetectStyle, TakesTheFirstStyleEveryCellReadsAs) {
  const DetectCase cases[] = {
      {{"1", "10", "-2.5", "1,000.5", " 7 ", "1e3"}, SortStyle::Numeric},
      {{"1/2/23", "12/31/2023", "2023-01-02", "1/2/2023 1:05 PM", "2024-02-29 13:05:10"},
       SortStyle::DateTime},
      {{"1:05 PM", "13:05", "0:00:30", "11:59:59 pm"}, SortStyle::Time},
      {{"city1", "9"}, SortStyle::Text},
      {{"", "1"}, SortStyle::Text},
      {{"inf", "nan"}, SortStyle::Text},
      {{"1", "1/2/23"}, SortStyle::Text},
      {{"13:05", "1/2/23"}, SortStyle::Text},
      {{"2/30/2023"}, SortStyle::Text},
      {{"1/2/23 25:00"}, SortStyle::Text},
      {{"1,5"}, SortStyle::Text},
      {{}, SortStyle::Text},
  };
  for (const DetectCase& c : cases) {
    EXPECT_EQ(TSortableGrid::detectStyle(c.cells), c.expected) << c.cells.join(" | ").toStdString();
  }
}

struct SelectionCase {
  const char* name;
  std::function<void(SortableGridTest&, TSortableGrid&)> action;
  // The cell that cellSelected names, once; nothing when it must not be raised at all.
  std::optional<std::pair<int, int>> expected;
};
void PrintTo(const SelectionCase& c, std::ostream* os) {
  *os << c.name;
}

class CellSelection : public SortableGridTest,
                      public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(CellSelection, RaisesOncePerMove) {
  std::vector<QStringList> rows;
  for (int i = 0; i < 100; ++i) {
    rows.push_back({QString::number(i), "x", "y"});
  }
  fill(rows);
  grid_.setFocus();
  grid_.selectCell(0, 1);
  QSignalSpy selected(&grid_, &TSortableGrid::cellSelected);

  GetParam().action(*this, grid_);

  const auto& expected = GetParam().expected;
  if (!expected) {
    EXPECT_EQ(selected.count(), 0);
    return;
  }
  ASSERT_EQ(selected.count(), 1);
  const int col = selected[0][0].toInt();
  const int row = selected[0][1].toInt();
  // A page move goes as far as the view is high; the others to a known cell.
  if (expected->second > 0) {
    EXPECT_EQ(std::make_pair(col, row), *expected);
  } else {
    EXPECT_GT(row, 2);
  }
  EXPECT_EQ(grid_.currentRow(), row);
  EXPECT_EQ(grid_.currentIndex().column(), col);
  const QModelIndexList selectedRows = grid_.selectionModel()->selectedRows();
  ASSERT_EQ(selectedRows.size(), 1);
  EXPECT_EQ(selectedRows[0].row(), row - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CellSelection,
    ::testing::Values(
        SelectionCase{"ClickOnAnotherRow", [](auto& test, auto&) { test.clickCell(2, 4); },
                      std::make_pair(2, 4)},
        SelectionCase{"ClickOnTheCurrentCell", [](auto& test, auto&) { test.clickCell(0, 1); },
                      std::make_pair(0, 1)},
        SelectionCase{"CtrlClickOnTheCurrentCellKeepsItsRow",
                      [](auto& test, auto&) { test.clickCell(0, 1, Qt::ControlModifier); },
                      std::make_pair(0, 1)},
        SelectionCase{"ArrowKey", [](auto&, auto& grid) { QTest::keyClick(&grid, Qt::Key_Down); },
                      std::make_pair(0, 2)},
        SelectionCase{"PageKey",
                      [](auto&, auto& grid) { QTest::keyClick(&grid, Qt::Key_PageDown); },
                      std::make_pair(0, 0)},
        SelectionCase{"SelectCellOnAnotherRow", [](auto&, auto& grid) { grid.selectCell(1, 50); },
                      std::make_pair(1, 50)},
        SelectionCase{"SelectCellOnTheCurrentCell",
                      [](auto&, auto& grid) { grid.selectCell(0, 1); }, std::make_pair(0, 1)},
        SelectionCase{"ArrowKeyIntoTheHeader",
                      [](auto&, auto& grid) { QTest::keyClick(&grid, Qt::Key_Up); }, std::nullopt},
        SelectionCase{"SelectCellOnTheHeader", [](auto&, auto& grid) { grid.selectCell(1, 0); },
                      std::nullopt},
        SelectionCase{"HeaderClick", [](auto& test, auto&) { test.clickHeader(1, Qt::LeftButton); },
                      std::nullopt},
        SelectionCase{"RowCountChange",
                      [](auto&, auto& grid) {
                        grid.setRowCount(1);
                        grid.setRowCount(5);
                      },
                      std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace ostrune
