#include <gtest/gtest.h>

#include <QLocale>

#include "TestSupport.h"
#include "lists/MapList.h"

namespace ostrune {
namespace {

class MapListTest : public ::testing::Test {
 protected:
  // The order depends on the user's locale; these cases hold for English.
  void SetUp() override {
    saved_ = QLocale();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  void TearDown() override { QLocale::setDefault(saved_); }

 private:
  QLocale saved_;
};

TEST_F(MapListTest, SortingIgnoresCaseAndKeepsRepeatsInTheirOrder) {
  QStringList entries = {"city2.bsp", "City1.map", "CITY2.BSP",
                         "arena.bsp", "city1.bsp", "city2.bsp"};
  sortMapList(entries);
  EXPECT_EQ(entries, (QStringList{"arena.bsp", "city1.bsp", "City1.map", "city2.bsp", "CITY2.BSP",
                                  "city2.bsp"}));
}

TEST_F(MapListTest, AddFindsTheSortedPlaceOrRefusesARepeatInAnyCase) {
  const QStringList entries = {"arena.bsp", "city1.bsp", "city3.map"};
  const std::pair<const char*, qsizetype> cases[] = {
      {"a.bsp", 0},      {"arena2.bsp", 1}, {"city2.bsp", 2},  {"zoo.map", 3},
      {"ARENA.bsp", -1}, {"City3.MAP", -1}, {"city1.bsp", -1},
  };
  for (const auto& [name, place] : cases) {
    EXPECT_EQ(mapListInsertIndex(entries, QString(name)), place) << name;
  }
  EXPECT_EQ(mapListInsertIndex({}, u"city1.bsp"), 0);
}

}  // namespace
}  // namespace ostrune
