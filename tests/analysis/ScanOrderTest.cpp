// The package contents of a scan of many maps, held against the same contents built the slow
// and obvious way: every entry added one at a time, in the order of the rules, to a list that
// keeps the spelling added first and sorts by nothing but the locale's full collation.
#include <gtest/gtest.h>

#include <QCollator>
#include <QDir>
#include <QLocale>
#include <random>

#include "BspBuilder.h"
#include "RecordingDialogs.h"
#include "TestSupport.h"
#include "analysis/ProgressDisplay.h"
#include "analysis/ScanMaps.h"
#include "base/TextCollation.h"
#include "base/TextDecoding.h"
#include "state/SharedState.h"

namespace ostrune {
namespace {

// The comparison the shared lists are defined by: names are equal when their name keys are
// (letter case folded, everything else as written, in every locale), and
// ordered by the user locale's collation of the keys, or by the keys' code points where the
// collation cannot tell them apart or under the C locale. Nothing faster, nothing cached.
class FullCollation {
 public:
  explicit FullCollation(const QLocale& locale)
      : collator_(locale), plain_(locale.language() == QLocale::C) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    collator_.setNumericMode(false);
    collator_.setIgnorePunctuation(false);
  }
  int compare(const QString& a, const QString& b) const {
    const QString keyA = nameKey(a);
    const QString keyB = nameKey(b);
    const int c = plain_ ? 0 : collator_.compare(keyA, keyB);
    return c != 0 ? c : keyA.compare(keyB);
  }

 private:
  QCollator collator_;
  bool plain_;
};

// A sorted list filled one entry at a time: an entry equal to one held is dropped.
class OneByOne {
 public:
  explicit OneByOne(const FullCollation& collation) : collation_(collation) {}
  void add(const QString& entry) {
    const auto at = std::lower_bound(
        items.begin(), items.end(), entry,
        [this](const QString& held, const QString& e) { return collation_.compare(held, e) < 0; });
    if (at == items.end() || collation_.compare(*at, entry) != 0) {
      items.insert(at, entry);
    }
  }
  bool contains(const QString& name) const {
    return std::any_of(items.begin(), items.end(),
                       [&](const QString& held) { return collation_.compare(held, name) == 0; });
  }
  QStringList items;

 private:
  const FullCollation& collation_;
};

// What one generated map names, in the order of its file.
struct MapPlan {
  QString fileName;
  // The bytes of the file: sky values of the entity text (empty ones included), face or texture
  // record names, noise values.
  QList<QByteArray> skies;
  QList<QByteArray> textures;
  QList<QByteArray> noises;
};

// Names that meet and miss each other in every way the lists must tell apart: shared and own
// names, other letter case, digits, punctuation, accents, letters beyond Latin-1, a soft hyphen
// and full-width letters (which the collation cannot tell from plain ones, but the game's file
// system can), the Turkish i's, written in UTF-8 or, as on the game's Windows installations, in
// Windows-1252.
QList<QByteArray> utf8(const QStringList& texts) {
  QList<QByteArray> bytes;
  for (const QString& text : texts) {
    bytes.append(text.toUtf8());
  }
  return bytes;
}

const QList<QByteArray>& texturePool() {
  static const QList<QByteArray> pool = [] {
    QStringList names;
    const QStringList folders = {"e1u1", "bank", "sr1", "Sr1", "steel", "trim-2", "trim_2"};
    for (const QString& folder : folders) {
      for (int i = 0; i < 12; ++i) {
        names.append(QStringLiteral("%1/wall%2").arg(folder).arg(i));
      }
    }
    names += {"e1u1/WALL1",  "E1U1/wall1", "e1u1/wall 1", "e1u1/wall.1",      "e1u1/wall10",
              "e1u1/wall9",  "e1u1/wallé", "e1u1/WALLÉ",  "e1u1/walle",       "e1u1/wallß",
              "e1u1/wallss", "e1u1/wallž", "e1u1/wallch", "e1u1/wallh",       "e1u1/walli",
              "e1u1/wallI",  "e1u1/wallı", "e1u1/wallİ",  "e1u1/wallaa",      "e1u1/wallå",
              "e1u1/wallv",  "e1u1/wallw", "e1u1/wallз",  "e1u1/wall\u00ad1", "e1u1/ｗａｌｌ1",
              "e1u1/Ｗall2", "",           "test/num_0",  "TEST/num_0",       "test/num_1",
              "test/NUM_5"};
    // Punctuation after the same beginning (but "/", the quote and ")", which the map formats
    // give a meaning).
    for (const QChar c : QStringLiteral("~^`_-!@#$%&'(+,;=[]{}|\\<>?*:0")) {
      names.append(QStringLiteral("e1u1/wall") + c);
    }
    // Windows-1252: e acute (the same name as the UTF-8 one), E acute, a soft hyphen, S caron.
    return utf8(names) + QList<QByteArray>{"e1u1/wall\xe9", "e1u1/WALL\xc9",
                                           "e1u1/wall\xad"
                                           "1",
                                           "e1u1/wall\x8a", "e1u1/wall\x9a"};
  }();
  return pool;
}

const QList<QByteArray>& soundPool() {
  static const QList<QByteArray> pool = utf8({"world/drip",     "world/Drip",      "world/drip.wav",
                                              "world/DRIP.WAV", "world/drip.WAVx", "a",
                                              "A.wav",          "a.WAV",           "",
                                              "misc/mach1",     "misc/mach10",     "misc/mach2",
                                              "misc/mäch",      "misc/mach\u00ad", "world/amb1.wav",
                                              "world/amb2",     "world/Amb3",      "ambience/city",
                                              "AMBIENCE/CITY",  "misc/ｍach1"}) +
                                        QList<QByteArray>{
                                            "misc/m\xe4"
                                            "ch",
                                            "misc/M\xc4"
                                            "CH"};
  return pool;
}

const QList<QByteArray>& skyPool() {
  static const QList<QByteArray> pool = {"night",   "Night", "sr", "SR", "dusk",
                                         "d\xfcsk", "cp",    "",   "fog"};
  return pool;
}

QByteArray entityText(const MapPlan& plan, std::mt19937& dice, const QByteArray& eol) {
  QByteArray text = "{" + eol + "\"classname\" \"worldspawn\"" + eol;
  QList<QByteArray> lines;
  for (const QByteArray& sky : plan.skies) {
    lines.append("\"sky\" \"" + sky + "\"");
  }
  for (const QByteArray& noise : plan.noises) {
    lines.append("\"noise\" \"" + noise + "\"");
  }
  // The sky lines keep their order among themselves, and the noise lines theirs.
  qsizetype sky = 0;
  qsizetype noise = 0;
  while (sky < plan.skies.size() || noise < plan.noises.size()) {
    const bool takeSky =
        noise == plan.noises.size() ||
        (sky < plan.skies.size() && std::uniform_int_distribution(0, 3)(dice) == 0);
    text += "}" + eol + "{" + eol + "\"classname\" \"target_speaker\"" + eol;
    text += (takeSky ? lines.at(sky++) : lines.at(plan.skies.size() + noise++)) + eol;
  }
  return text + "}" + eol;
}

QByteArray compiledMap(const MapPlan& plan, std::mt19937& dice) {
  test::BspBuilder builder;
  for (const QByteArray& texture : plan.textures) {
    builder.texture(texture);
  }
  builder.entities(entityText(plan, dice, "\n") + '\0');
  return builder.build();
}

QByteArray mapSource(const MapPlan& plan, std::mt19937& dice) {
  const QByteArray eol = std::uniform_int_distribution(0, 1)(dice) ? "\r\n" : "\n";
  QByteArray text = entityText(plan, dice, eol);
  for (const QByteArray& texture : plan.textures) {
    text += "{" + eol + "( 0 0 0 ) ( 64 0 0 ) ( 0 64 0 ) " + texture +
            " [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1" + eol + "}" + eol;
  }
  return text;
}

// What a reader gives for a plan, built one entry at a time.
void readPlan(const MapPlan& plan, bool source, QString& sky, OneByOne& sounds,
              OneByOne& textures) {
  sky.clear();
  for (const QByteArray& value : plan.skies) {
    if (sky.isEmpty()) {
      sky = decodeText(value);
    }
  }
  for (const QByteArray& noise : plan.noises) {
    sounds.add(decodeText(noise));
  }
  static const QStringList digits = {"0", "1", "2", "3",     "4",     "5",    "6",
                                     "7", "8", "9", "colon", "minus", "space"};
  for (QByteArray bytes : plan.textures) {
    if (const qsizetype blank = bytes.indexOf(' '); source && blank >= 0) {
      bytes.truncate(blank);  // a face's name ends at a blank
    }
    const QString texture = decodeText(bytes);
    if (source && texture == QLatin1String("test/num_0")) {
      for (const QString& digit : digits) {
        textures.add(QStringLiteral("test/num_") + digit + QStringLiteral(".tga"));
      }
    } else {
      textures.add(texture + QStringLiteral(".tga"));
    }
  }
}

class ScanOrderTest : public test::TempDirTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    previous_ = QLocale();
    QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
  }
  void TearDown() override {
    QLocale::setDefault(previous_);
    TempDirTest::TearDown();
  }

 private:
  QLocale previous_;
};

TEST_P(ScanOrderTest, ManyMapsGiveWhatAddingEachEntryInTurnGives) {
  std::mt19937 dice(20240611);
  const auto pick = [&](const QList<QByteArray>& pool) {
    return pool.at(std::uniform_int_distribution<qsizetype>(0, pool.size() - 1)(dice));
  };
  QDir().mkpath(path("maps"));
  QList<MapPlan> plans;
  QStringList mapList;
  for (int m = 0; m < 48; ++m) {
    MapPlan plan;
    const bool source = m % 3 == 2;
    plan.fileName =
        QStringLiteral("m%1.%2").arg(m, 2, 10, QLatin1Char('0')).arg(source ? "map" : "bsp");
    const int skies = std::uniform_int_distribution(0, 2)(dice);
    for (int i = 0; i < skies; ++i) {
      plan.skies.append(pick(skyPool()));
    }
    const int textures = std::uniform_int_distribution(0, 90)(dice);
    for (int i = 0; i < textures; ++i) {
      // A map's own textures as well as shared ones.
      plan.textures.append(std::uniform_int_distribution(0, 4)(dice) == 0
                               ? "own" + QByteArray::number(m) + "/t" + QByteArray::number(i % 7)
                               : pick(texturePool()));
    }
    const int noises = std::uniform_int_distribution(0, 12)(dice);
    for (int i = 0; i < noises; ++i) {
      plan.noises.append(pick(soundPool()));
    }
    writeFile("maps/" + plan.fileName, source ? mapSource(plan, dice) : compiledMap(plan, dice));
    plans.append(plan);
    mapList.append(plan.fileName);
  }
  const QStringList includes = {
      "/main/textures/E1U1/wall3.tga", "/main/maps/Readme_<MAP>.txt",
      "/MAIN/MAPS/README_M01.TXT",     "/main/textures/e1u1/ｗａｌｌ4.tga",
      "/main/sound/misc/mach1.wav",    "notes.txt"};

  SharedState state;
  state.DefaultMapDir = path("maps");
  state.StockSkies.assign({"SR", "fog"});
  state.StockSounds.assign({"WORLD/AMB1.WAV", "world/amb2.wav", "misc/mäch.wav"});
  state.StockTextures.assign({"bank/WALL1.tga", "bank/wall2.tga", "sr1/wall3.tga", "e1u1/wallé.tga",
                              "e1u1/wall\u00ad1.tga", "test/num_9.tga"});
  ScanOptions options;
  options.map = true;
  test::RecordingDialogs dialogs;
  SilentProgress progress;
  ScanMaps(state, mapList, includes, options, dialogs, progress, {});
  EXPECT_TRUE(dialogs.shown().empty());

  const FullCollation collation{QLocale()};
  OneByOne stockSkies(collation);
  OneByOne stockSounds(collation);
  OneByOne stockTextures(collation);
  for (const QString& s : state.StockSkies.items())
    stockSkies.add(s);
  for (const QString& s : state.StockSounds.items())
    stockSounds.add(s);
  for (const QString& s : state.StockTextures.items())
    stockTextures.add(s);
  OneByOne package(collation);
  for (const MapPlan& plan : plans) {
    const QString base = plan.fileName.chopped(4);
    package.add("/main/maps/" + base + ".bsp");
    package.add("/main/maps/" + base + ".map");
    QString sky;
    OneByOne sounds(collation);
    OneByOne textures(collation);
    readPlan(plan, plan.fileName.endsWith(".map"), sky, sounds, textures);
    if (!sky.isEmpty() && !stockSkies.contains(sky)) {
      for (const char* suffix : kSkySuffixes) {
        package.add("/main/env/" + sky + QLatin1String(suffix));
      }
    }
    for (const QString& texture : textures.items) {
      if (!stockTextures.contains(texture)) {
        package.add("/main/textures/" + texture);
      }
    }
    for (const QString& sound : sounds.items) {
      const QString name =
          sound.contains(QLatin1String(".wav"), Qt::CaseInsensitive) ? sound : sound + ".wav";
      if (!stockSounds.contains(name)) {
        package.add("/main/sound/" + name);
      }
    }
  }
  for (const QString& entry : includes) {
    if (entry.contains(QLatin1String("<MAP>"), Qt::CaseInsensitive)) {
      for (const QString& map : mapList) {
        package.add(
            QString(entry).replace(QLatin1String("<MAP>"), map.chopped(4), Qt::CaseInsensitive));
      }
    } else {
      package.add(entry);
    }
  }

  ASSERT_GT(package.items.size(), 400);
  EXPECT_EQ(state.PackageList.items(), package.items);
}

// English, whose order the program is mostly run in; German and Swedish with their own letters;
// Czech, where "ch" is one letter after "h"; Turkish, where "i" and "I" are not one letter; the C
// locale, which compares code points.
INSTANTIATE_TEST_SUITE_P(Locales, ScanOrderTest,
                         ::testing::Values("en_US", "de_DE", "sv_SE", "cs_CZ", "tr_TR", "C"),
                         [](const ::testing::TestParamInfo<const char*>& test) {
                           return std::string(test.param);
                         });

}  // namespace
}  // namespace ostrune
