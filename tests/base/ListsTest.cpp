#include <gtest/gtest.h>

#include <random>

#include "TestSupport.h"
#include "base/ByteStringSet.h"
#include "base/PlainList.h"
#include "base/SortedList.h"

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

// Blanks count but at the end of a part of a name, which Windows drops (TextCollation's tests).
TEST(SortedList, IgnoresCaseButNotBlanksOrPunctuation) {
  SortedList list;
  list.add("x");
  EXPECT_TRUE(list.add(" x"));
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
  // Without a language, letter case still only breaks ties.
  const TextCollation c(Qt::CaseSensitive, QLocale::c());
  EXPECT_LT(c.compare(u"a", u"B"), 0);
  EXPECT_LT(c.compare(u"A", u"a"), 0);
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

// The list built the obvious way: each entry inserted at its place by the collator alone.
class OneAtATime {
 public:
  explicit OneAtATime(const TextCollation& collation) : collation_(collation) {}
  qsizetype lowerBound(const QString& text) const {
    return std::lower_bound(items.begin(), items.end(), text,
                            [&](const QString& held, const QString& t) {
                              return collation_.compareFully(held, t) < 0;
                            }) -
           items.begin();
  }
  qsizetype indexOf(const QString& text) const {
    const qsizetype at = lowerBound(text);
    return at < items.size() && collation_.compareFully(items.at(at), text) == 0 ? at : -1;
  }
  bool add(const QString& text) {
    if (indexOf(text) >= 0) {
      return false;
    }
    items.insert(lowerBound(text), text);
    return true;
  }
  bool remove(const QString& text) {
    const qsizetype at = indexOf(text);
    if (at >= 0) {
      items.removeAt(at);
    }
    return at >= 0;
  }
  QStringList items;

 private:
  const TextCollation& collation_;
};

class SortedListMix : public ::testing::TestWithParam<const char*> {};

// Entries with and without fast keys, equal across the two kinds in other letter case, with a
// soft hyphen or in full width, added, looked up and removed in a random mix: the list answers
// and reads as the obvious one does at every step, also after it was copied.
TEST_P(SortedListMix, AnswersAsInsertingEachEntryInTurn) {
  const TextCollation collation(Qt::CaseInsensitive, QLocale(QString::fromLatin1(GetParam())));
  const QStringList pool = {"/main/textures/wall1.tga",
                            "/main/textures/WALL1.tga",
                            "/main/textures/wall\u00ad1.tga",
                            "/main/textures/\uff37ALL1.tga",
                            "/main/textures/wall\u00e9.tga",
                            "/main/textures/WALLE.tga",
                            "/main/textures/walle.tga",
                            "/main/textures/ch.tga",
                            "/main/textures/h.tga",
                            "/main/textures/i.tga",
                            "/main/textures/I.tga",
                            "/main/textures/\u0131.tga",
                            "/main/textures/aa.tga",
                            "/main/textures/z.tga",
                            "",
                            "a",
                            "A",
                            "b",
                            "\u00e4",
                            "ae",
                            "/main/sound/x.wav",
                            "/main/sound/X.WAV",
                            "notes.txt"};
  std::mt19937 dice(3);
  const auto pick = [&] {
    const QString& text =
        pool.at(std::uniform_int_distribution<qsizetype>(0, pool.size() - 1)(dice));
    // Many distinct entries as well, most with fast keys.
    return std::uniform_int_distribution(0, 2)(dice) == 0
               ? text
               : text + QString::number(std::uniform_int_distribution(0, 400)(dice));
  };
  SortedList list(collation);
  OneAtATime expected(collation);
  for (int step = 0; step < 3000; ++step) {
    const QString text = pick();
    switch (std::uniform_int_distribution(0, 9)(dice)) {
      case 0:
        ASSERT_EQ(list.remove(text), expected.remove(text)) << text.toStdString();
        break;
      case 1:
        ASSERT_EQ(list.indexOf(text), expected.indexOf(text)) << text.toStdString();
        ASSERT_EQ(list.contains(text), expected.indexOf(text) >= 0);
        break;
      case 2:
        if (!expected.items.isEmpty()) {
          const qsizetype at =
              std::uniform_int_distribution<qsizetype>(0, expected.items.size() - 1)(dice);
          list.removeAt(at);
          expected.items.removeAt(at);
        }
        break;
      case 3:
        ASSERT_EQ(list.items(), expected.items);
        break;
      default:
        ASSERT_EQ(list.add(text), expected.add(text)) << text.toStdString();
    }
    ASSERT_EQ(list.size(), expected.items.size());
  }
  EXPECT_EQ(list.items(), expected.items);
  SortedList copy = list;
  copy.add("/main/textures/new.tga");
  EXPECT_EQ(list.items(), expected.items);
  EXPECT_TRUE(copy.contains(u"/MAIN/textures/NEW.tga"));
  list.clear();
  EXPECT_TRUE(list.isEmpty());
  EXPECT_TRUE(list.add("/main/textures/WALL1.tga"));
  EXPECT_EQ(list.items(), QStringList{"/main/textures/WALL1.tga"});
}

INSTANTIATE_TEST_SUITE_P(Locales, SortedListMix, ::testing::Values("en_US", "cs_CZ", "C"),
                         [](const ::testing::TestParamInfo<const char*>& test) {
                           return std::string(test.param);
                         });

// A name is found in any letter case, and only in letter case: a soft hyphen or letters in full
// width make another name, as they do to the game's file system, though the collation cannot
// tell them apart.
TEST(PlainList, FindsNamesEqualWithLetterCaseIgnoredAndNothingElse) {
  PlainList list;
  list.assign({"world/city.wav", "e1u1/wall\u00ad1.tga", "e1u1/Wall\u00e9.tga", "misc/amb.wav"});
  EXPECT_TRUE(list.contains(u"E1U1/WALL\u00c9.TGA"));
  EXPECT_TRUE(list.contains(u"e1u1/wall\u00ad1.TGA"));
  EXPECT_FALSE(list.contains(u"e1u1/wall1.tga"));
  EXPECT_FALSE(list.contains(u"\uff37orld/city.wav"));
  EXPECT_FALSE(list.contains(u"e1u1/walle.tga"));
  EXPECT_FALSE(list.contains(u"e1u1/wall2.tga"));
  list.assign({"world/city.wav"});
  EXPECT_FALSE(list.contains(u"e1u1/wall\u00ad1.tga"));
}

}  // namespace
}  // namespace ostrune

namespace ostrune {
namespace {

TEST(ByteStringSet, NumbersEachStringOnceInTheOrderTheyCame) {
  ByteStringSet set;
  bool added = false;
  EXPECT_EQ(set.insert("walls/brick1", added), 0);
  EXPECT_TRUE(added);
  EXPECT_EQ(set.insert("", added), 1);  // the empty string is a string like any other
  EXPECT_TRUE(added);
  EXPECT_EQ(set.insert("walls/brick1", added), 0);
  EXPECT_FALSE(added);
  EXPECT_EQ(set.indexOf("walls/Brick1"), -1);  // bytes, letter case counted
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(set.insert(QByteArray::number(i) + "/x", added), i + 2);
  }
  EXPECT_EQ(set.indexOf("4999/x"), 5001);
  EXPECT_EQ(set.at(5001), "4999/x");
  EXPECT_EQ(set.at(1), "");
  set.clear();
  EXPECT_EQ(set.size(), 0);
  EXPECT_EQ(set.indexOf("walls/brick1"), -1);
  EXPECT_EQ(set.insert("4999/x", added), 0);
  EXPECT_TRUE(added);
}

}  // namespace
}  // namespace ostrune
