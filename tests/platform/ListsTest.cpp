#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/PlainList.h"
#include "platform/SortedList.h"

namespace ostrune {
namespace {

TEST(SortedList, KeepsCollationOrderAndTheFirstSpelling) {
  SortedList list;
  EXPECT_TRUE(list.add("/main/textures/b.tga"));
  EXPECT_TRUE(list.add("/main/textures/Walls/Brick.tga"));
  EXPECT_TRUE(list.add("/main/textures/a.tga"));
  EXPECT_FALSE(list.add("/main/textures/walls/brick.TGA"));
  EXPECT_EQ(list.items(), (QStringList{"/main/textures/a.tga", "/main/textures/b.tga",
                                       "/main/textures/Walls/Brick.tga"}));
  EXPECT_EQ(list.indexOf(u"/MAIN/TEXTURES/B.TGA"), 1);
  EXPECT_EQ(list.indexOf(u"/main/textures/c.tga"), -1);
}

TEST(SortedList, IgnoresCaseButNotBlanksOrPunctuation) {
  SortedList list;
  list.add("x");
  EXPECT_TRUE(list.add("x "));
  EXPECT_TRUE(list.add("x-"));
  EXPECT_TRUE(list.add("X_"));
  EXPECT_FALSE(list.add("X"));
  EXPECT_EQ(list.size(), 4);
}

TEST(SortedList, RemovesTheEqualEntry) {
  SortedList list;
  list.add("/main/maps/Readme_city1.txt");
  list.add("/main/maps/city1.bsp");
  EXPECT_TRUE(list.remove(u"/MAIN/maps/readme_CITY1.txt"));
  EXPECT_FALSE(list.remove(u"/main/maps/readme_city1.txt"));
  EXPECT_EQ(list.items(), QStringList{"/main/maps/city1.bsp"});
}

TEST(SortedList, IgnoresCaseUnderTheCLocale) {
  SortedList list{TextCollation(Qt::CaseInsensitive, QLocale::c())};
  list.add("b");
  list.add("A");
  EXPECT_FALSE(list.add("a"));
  EXPECT_FALSE(list.add("B"));
  EXPECT_EQ(list.items(), (QStringList{"A", "b"}));
}

TEST(TextCollation, CaseSensitiveOrderFollowsTheLocale) {
  const TextCollation english(Qt::CaseSensitive, QLocale(QLocale::English));
  EXPECT_LT(english.compare(u"city1", u"City1"), 0);
  EXPECT_LT(english.compare(u"a", u"B"), 0);
  EXPECT_NE(english.compare(u"a", u"A"), 0);
  const TextCollation c(Qt::CaseSensitive, QLocale::c());
  EXPECT_LT(c.compare(u"B", u"a"), 0);
}

TEST(PlainList, KeepsFileOrderAndRepeats) {
  PlainList list;
  list.assign({"world/city.wav", "World/City.wav", "misc/w_pkup.wav"});
  EXPECT_EQ(list.size(), 3);
  EXPECT_EQ(list.indexOf(u"WORLD/CITY.WAV"), 0);
  EXPECT_TRUE(list.contains(u"misc/W_PKUP.wav"));
  EXPECT_FALSE(list.contains(u"misc/w_pkup"));
  list.append("misc/w_pkup");
  EXPECT_TRUE(list.contains(u"misc/w_pkup"));
  list.clear();
  EXPECT_FALSE(list.contains(u"misc/w_pkup.wav"));
}

}  // namespace
}  // namespace ostrune
