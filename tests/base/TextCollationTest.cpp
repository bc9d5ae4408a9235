#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "TestSupport.h"
#include "base/KeyOrder.h"
#include "base/SortedList.h"
#include "base/TextCollation.h"

namespace ostrune {
namespace {

int sign(int value) {
  return (value > 0) - (value < 0);
}

// Every text of up to two printable ASCII characters, every text of three from the characters
// where collations differ most (letters in both cases, digits, blank and punctuation), and many
// longer ones, some in the shape of package entries.
QStringList asciiTexts() {
  QString all;
  for (char16_t c = 0x20; c <= 0x7E; ++c) {
    all += QChar(c);
  }
  const QString tricky = QStringLiteral("aAbBcChHiIsSvVwWyYzZ019 _-./\\~'!(");
  QStringList texts = {QString()};
  for (const QChar a : all) {
    texts.append(QString(a));
    for (const QChar b : all) {
      texts.append(QString(a) + b);
    }
  }
  for (const QChar a : tricky) {
    for (const QChar b : tricky) {
      for (const QChar c : tricky) {
        texts.append(QString(a) + b + c);
      }
    }
  }
  std::mt19937 dice(7);
  for (int i = 0; i < 6000; ++i) {
    QString text = i % 2 == 0 ? QStringLiteral("/main/textures/") : QString();
    const int length = std::uniform_int_distribution(0, 14)(dice);
    const QString& from = i % 3 == 0 ? all : tricky;
    for (int j = 0; j < length; ++j) {
      text += from.at(std::uniform_int_distribution<qsizetype>(0, from.size() - 1)(dice));
    }
    texts.append(text);
  }
  return texts;
}

class FastKeys : public ::testing::TestWithParam<std::tuple<const char*, Qt::CaseSensitivity>> {
 protected:
  QLocale locale() const { return QLocale(QString::fromLatin1(std::get<0>(GetParam()))); }
  Qt::CaseSensitivity sensitivity() const { return std::get<1>(GetParam()); }
};

// Sorting by the keys and finding each neighbour in the same order by the collator proves the
// two orders one (the collator's order is transitive): the keys are a faithful shortcut.
TEST_P(FastKeys, OrderAndEquateAsciiTextsAsTheCollatorDoes) {
  const TextCollation collation(sensitivity(), locale());
  ASSERT_TRUE(collation.hasFastKeys());
  QStringList texts;
  for (const QString& text : asciiTexts()) {
    QByteArray key;
    ASSERT_TRUE(collation.fastKey(text, key)) << text.toStdString();
    // The same text as Latin-1 bytes has the same key.
    const QByteArray latin1 = text.toLatin1();
    QByteArray latin1Key;
    ASSERT_TRUE(collation.fastKey(QLatin1StringView(latin1), latin1Key));
    ASSERT_EQ(latin1Key, key);
    texts.append(text);
  }
  std::vector<QByteArray> keys(static_cast<size_t>(texts.size()));
  for (qsizetype i = 0; i < texts.size(); ++i) {
    ASSERT_TRUE(collation.fastKey(texts.at(i), keys[static_cast<size_t>(i)]));
    ASSERT_FALSE(keys[static_cast<size_t>(i)].contains('\0'));
  }
  const std::vector<qsizetype> order =
      orderOfKeys(std::vector<QByteArrayView>(keys.begin(), keys.end()));
  int mismatches = 0;
  for (size_t i = 1; i < order.size() && mismatches < 5; ++i) {
    const auto a = static_cast<size_t>(order[i - 1]);
    const auto b = static_cast<size_t>(order[i]);
    const int byKeys = TextCollation::compareKeys(keys[a], keys[b]);
    const int byCollator =
        sign(collation.compareFully(texts.at(qsizetype(a)), texts.at(qsizetype(b))));
    const int byCompare = collation.compare(texts.at(qsizetype(a)), texts.at(qsizetype(b)));
    if (byKeys != byCollator || sign(byCompare) != byCollator) {
      ++mismatches;
      ADD_FAILURE() << "\"" << texts.at(qsizetype(a)).toStdString() << "\" against \""
                    << texts.at(qsizetype(b)).toStdString() << "\": keys " << byKeys << ", compare "
                    << byCompare << ", collator " << byCollator;
    }
  }
}

// Texts beyond printable ASCII have no key; compare() then asks the collator, also when the
// other text has one, and equal texts stay equal across the two ways.
TEST_P(FastKeys, OtherTextsGoToTheCollator) {
  const TextCollation collation(sensitivity(), locale());
  const QStringList others = {QStringLiteral("wall\u00e9"),  QStringLiteral("WALL\u00c9"),
                              QStringLiteral("wall\u00ad1"), QStringLiteral("\uff37all1"),
                              QStringLiteral("wall\t1"),     QStringLiteral("wall\u00011"),
                              QStringLiteral("\u0437"),      QStringLiteral("wall\u0131")};
  const QStringList plain = {"wall1", "walle", "WALLE", "wall 1", "", "wall", "z", "walli"};
  QByteArray key = "unchanged";
  for (const QString& other : others) {
    EXPECT_FALSE(collation.fastKey(other, key)) << other.toStdString();
    EXPECT_EQ(key, "unchanged");
    for (const QString& text : plain + others) {
      EXPECT_EQ(sign(collation.compare(other, text)), sign(collation.compareFully(other, text)));
      EXPECT_EQ(sign(collation.compare(text, other)), sign(collation.compareFully(text, other)));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Locales, FastKeys,
    ::testing::Combine(::testing::Values("C", "en_US", "en_GB", "de_DE", "fr_FR", "fr_CA", "es_ES",
                                         "it_IT", "pt_BR", "nl_NL", "sv_SE", "fi_FI", "pl_PL",
                                         "ru_RU"),
                       ::testing::Values(Qt::CaseInsensitive, Qt::CaseSensitive)),
    [](const ::testing::TestParamInfo<FastKeys::ParamType>& test) {
      return std::string(std::get<0>(test.param)) +
             (std::get<1>(test.param) == Qt::CaseSensitive ? "_CaseSensitive" : "_IgnoringCase");
    });

// Where a language's collation joins or reorders ASCII letters, nothing is keyed and the
// collator has the last word: Czech "ch" comes after "h", Danish "aa" after "z".
TEST(TextCollation, LanguagesThatJoinLettersHaveNoFastKeys) {
  for (const char* name : {"cs_CZ", "sk_SK", "hu_HU", "hr_HR", "da_DK", "nb_NO", "lt_LT"}) {
    const TextCollation collation(Qt::CaseInsensitive, QLocale(QString::fromLatin1(name)));
    EXPECT_FALSE(collation.hasFastKeys()) << name;
    QByteArray key;
    EXPECT_FALSE(collation.fastKey(u"abc", key));
  }
  EXPECT_GT(TextCollation(Qt::CaseInsensitive, QLocale("cs_CZ")).compare(u"chata", u"hrad"), 0);
  EXPECT_GT(TextCollation(Qt::CaseInsensitive, QLocale("da_DK")).compare(u"aarhus", u"zebra"), 0);
  EXPECT_LT(TextCollation(Qt::CaseInsensitive, QLocale("en_US")).compare(u"aarhus", u"zebra"), 0);
}

TEST(KeyOrder, SortsByBytesWithShorterKeysFirstAndEqualKeysInTheirOrder) {
  // Keys around the eight-byte steps of the sort, sharing long beginnings.
  const std::vector<QByteArray> keys = {"abcdefgh",
                                        "abcdefg",
                                        "abcdefghi",
                                        "abcdefgh\x01",
                                        "abcdefgh",
                                        "b",
                                        "\x7f",
                                        "\x80",
                                        "\xff",
                                        "a",
                                        "",
                                        "abcdefghabcdefgh",
                                        "abcdefghabcdefgg",
                                        "abcdefghabcdefgh\x02",
                                        "abcdefgh"};
  const std::vector<qsizetype> order =
      orderOfKeys(std::vector<QByteArrayView>(keys.begin(), keys.end()));
  std::vector<qsizetype> expected(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    expected[i] = static_cast<qsizetype>(i);
  }
  std::stable_sort(expected.begin(), expected.end(), [&](qsizetype a, qsizetype b) {
    return TextCollation::compareKeys(keys[size_t(a)], keys[size_t(b)]) < 0;
  });
  EXPECT_EQ(order, expected);
  EXPECT_EQ(order.front(), 10);  // the empty key
  EXPECT_EQ(order.back(), 8);    // 0xff, read unsigned
}

TEST(KeyOrder, KeysThatAllShareTheirFirstStepsAreOrderedByTheRest) {
  // Every key begins with the same sixteen bytes, as the names of one folder do; equal keys
  // keep their order.
  const std::vector<QByteArray> keys = {
      "/main/textures/b.tga",  "/main/textures/a.tga", "/main/textures/",
      "/main/textures/b.tga",  "/main/textures/ab",    "/main/textures/a",
      "/main/textures/bb.tga", "/main/textures/a.tga",
  };
  const std::vector<qsizetype> order =
      orderOfKeys(std::vector<QByteArrayView>(keys.begin(), keys.end()));
  EXPECT_EQ(order, (std::vector<qsizetype>{2, 5, 1, 7, 4, 0, 3, 6}));
}

// A map can name a texture as long as its line: keys of a megabyte, alone or sharing all but
// their last bytes, are ordered as well as short ones.
TEST(KeyOrder, KeysOfAMegabyteAreOrdered) {
  const QByteArray common(1 << 20, 'a');
  const std::vector<QByteArray> keys = {common + "c", common, common + "b", "b"};
  EXPECT_EQ(orderOfKeys({QByteArrayView(keys[0])}), std::vector<qsizetype>{0});
  EXPECT_EQ(orderOfKeys(std::vector<QByteArrayView>(keys.begin(), keys.end())),
            (std::vector<qsizetype>{1, 2, 0, 3}));
}

// A list compares names as they are written, letter case ignored: "x.", "x " and "x" are three
// names (finding a name on disk is another matter, CaseInsensitivePaths), and the letters fold by
// the one folding of names, whatever the locale.
TEST(TextCollation, ListsCompareNamesAsWrittenWithLetterCaseIgnored) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool same;
  };
  const Case cases[] = {
      {u"/main/foo.txt", u"/MAIN/Foo.TXT", true},
      {u"/main/foo.txt.", u"/main/foo.txt", false},
      {u"/main/foo.txt ", u"/main/foo.txt", false},
      {u"mysky ", u"mysky", false},
      {u"t/dir./x.tga", u"t/dir/x.tga", false},
      {u"/main/../x", u"/main/x", false},
      {u"Été", u"éTÉ", true},
      {u"t/İstanbul", u"t/istanbul", false},  // no simple folding makes İ an i
      {u"t/ıx", u"t/ix", false},
      {u"t/ſky", u"t/SKY", true},
      {u"t/λόγος", u"t/ΛΌΓΟΣ", true},
      {u"ꭰ", u"Ꭰ", true},
  };
  for (const char* name : {"en_US", "cs_CZ", "tr_TR", "C"}) {
    const TextCollation collation(Qt::CaseInsensitive, QLocale(QString::fromLatin1(name)));
    for (const Case& c : cases) {
      const QString a = QString::fromUtf16(c.a);
      const QString b = QString::fromUtf16(c.b);
      EXPECT_EQ(collation.equal(a, b), c.same)
          << name << ": " << a.toStdString() << " | " << b.toStdString();
      EXPECT_EQ(nameKey(a) == nameKey(b), c.same);
    }
    SortedList list(collation);
    EXPECT_TRUE(list.add("/main/pics/x"));
    EXPECT_TRUE(list.add("/main/pics/x."));
    EXPECT_TRUE(list.add("/main/pics/x "));
    EXPECT_FALSE(list.add("/MAIN/pics/X."));
    EXPECT_FALSE(list.contains(u"/main/pics/x.."));
    EXPECT_EQ(list.size(), 3);
  }
}

// Sorting ignores letter case in every locale, C and POSIX included: case only breaks ties.
TEST(TextCollation, TheTableSortIgnoresLetterCaseUnderTheCLocaleToo) {
  for (const char* name : {"C", "POSIX", "en_US"}) {
    const TextCollation collation(Qt::CaseSensitive, QLocale(QString::fromLatin1(name)));
    QStringList names = {"Zeta", "alpha", "Mid", "mid", "Alpha", "zeta"};
    std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
      return collation.compare(a, b) < 0;
    });
    QStringList folded;
    for (const QString& sorted : names) {
      folded.append(nameKey(sorted));
    }
    EXPECT_EQ(folded, (QStringList{"alpha", "alpha", "mid", "mid", "zeta", "zeta"}))
        << name << ": " << names.join(' ').toStdString();
    EXPECT_NE(collation.compare(u"Mid", u"mid"), 0);
  }
}

// Under a Turkish or Azerbaijani locale the collation takes "I" for the capital of dotless "ı":
// names would stop matching as the game matches them. Equality goes by the fixed folding in every
// locale, the order still by the locale's letters, and the two agree: for every pair and triple
// of a pool of such names, compare() is antisymmetric, transitive and zero exactly for equal
// folded forms.
class TurkicCase : public ::testing::TestWithParam<const char*> {};

TEST_P(TurkicCase, NamesMatchAsTheGameMatchesThemAndOrderByTheLocale) {
  const QLocale locale(QString::fromLatin1(GetParam()));
  const TextCollation collation(Qt::CaseInsensitive, locale);
  EXPECT_TRUE(collation.equal(u"OSTRUNE/BRICK.TGA", u"ostrune/brick.tga"));
  EXPECT_TRUE(collation.equal(u"/main/Image.txt", u"/main/image.txt"));
  EXPECT_FALSE(collation.equal(u"\u0131", u"I"));  // dotless i is a letter of its own
  EXPECT_FALSE(collation.equal(u"\u0131", u"i"));

  const QStringList pool = {"I",
                            "i",
                            "\u0131",
                            "\u0130",
                            "I\u015eIK",
                            "\u0131\u015f\u0131k",
                            "I\u015f\u0131k",
                            "i\u015f",
                            "\u0130\u015e",
                            "z",
                            "a",
                            "\u00e7",
                            "\u00c7",
                            "c",
                            "d",
                            "Ia",
                            "\u0131b",
                            "IB",
                            "image.txt",
                            "Image.TXT"};
  for (const QString& a : pool) {
    for (const QString& b : pool) {
      const int ab = sign(collation.compare(a, b));
      ASSERT_EQ(ab, -sign(collation.compare(b, a))) << a.toStdString() << " " << b.toStdString();
      ASSERT_EQ(ab == 0, nameKey(a) == nameKey(b)) << a.toStdString() << " " << b.toStdString();
      for (const QString& c : pool) {
        if (ab <= 0 && sign(collation.compare(b, c)) <= 0) {
          ASSERT_LE(sign(collation.compare(a, c)), 0)
              << a.toStdString() << " " << b.toStdString() << " " << c.toStdString();
        }
      }
    }
  }

  // The locale's own letters keep their places: c, ç, d; dotless ı before i, and "I" sorts as
  // the "i" it matches.
  SortedList list(collation);
  for (const QString& name : {u"d"_qs, u"\u00e7"_qs, u"c"_qs, u"Ia"_qs, u"\u0131b"_qs, u"ia"_qs}) {
    list.add(name);
  }
  EXPECT_EQ(list.items(), (QStringList{"c", "\u00e7", "d", "\u0131b", "Ia"}));
}

INSTANTIATE_TEST_SUITE_P(Locales, TurkicCase, ::testing::Values("tr_TR", "az_AZ"),
                         [](const ::testing::TestParamInfo<const char*>& test) {
                           return std::string(test.param);
                         });

}  // namespace
}  // namespace ostrune
