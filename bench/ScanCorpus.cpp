#include "ScanCorpus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstdint>

#include "BenchSupport.h"
#include "BspBuilder.h"

#ifndef OSTRUNE_FIXTURES_DIR
#error "OSTRUNE_FIXTURES_DIR must name the folder of the real map files"
#endif

namespace ostrune::bench {
namespace {

CorpusScale scaled(double factor, int maps, QList<int> distinct, QList<int> refill) {
  return {maps * 3 / 4, maps / 4, factor, std::move(distinct), std::move(refill)};
}

// A small deterministic generator (a linear congruential one), so every run scans the same
// corpus.
class Dice {
 public:
  explicit Dice(std::uint64_t seed)
      : state_(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
  std::uint32_t next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  // A number from 0 to n - 1.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }

 private:
  std::uint64_t state_;
};

QByteArray readFixture(const char* name) {
  QFile file(QStringLiteral(OSTRUNE_FIXTURES_DIR "/") + QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) {
    qFatal("cannot read the fixture %s", name);
  }
  return file.readAll();
}

// The pieces of the real maps that the generated ones are made of.
struct Seeds {
  QByteArray geometry;        // the lumps of the real compiled maps that the reader skips
  QByteArray entities;        // their entity text, without the final NUL
  QList<QByteArray> faces;    // their brush face lines, texture name replaced by %T
  QList<QByteArray> folders;  // texture folders in the style of the game's
};

const Seeds& seeds() {
  static const Seeds seeds = [] {
    Seeds s;
    for (const char* name : {"mp_lobby.bsp", "q2_cubes.bsp", "q2_door.bsp"}) {
      const QByteArray bsp = readFixture(name);
      s.geometry += bsp.mid(160);
    }
    const QByteArray lobby = readFixture("mp_lobby.bsp");
    const qint32 entityOffset = qFromLittleEndian<qint32>(lobby.constData() + 8);
    const qint32 entityLength = qFromLittleEndian<qint32>(lobby.constData() + 12);
    s.entities = lobby.mid(entityOffset, entityLength);
    s.entities.chop(s.entities.endsWith('\0') ? 1 : 0);
    for (const char* name : {"mp_lobby.map", "q2_cubes.map", "q2_door.map"}) {
      for (QByteArray line : readFixture(name).split('\n')) {
        if (!line.startsWith('(')) {
          continue;
        }
        const qsizetype close = line.lastIndexOf(')');
        const qsizetype end = line.indexOf(' ', close + 2);
        line.replace(close + 2, end - close - 2, "%T");
        s.faces.append(line);
      }
    }
    s.folders = {"e1u1",   "bank", "sr1",   "sr2",   "pv",    "rc",    "steel", "city",
                 "sewer",  "wood", "brick", "metal", "trim",  "light", "door",  "glass",
                 "floor",  "roof", "pipe",  "misc",  "kpdm1", "kpdm2", "train", "bar",
                 "skid",   "shop", "hotel", "dock",  "alley", "yard",  "ware",  "tower",
                 "subway", "ship", "plant", "grnd",  "cdrom", "rust",  "tile",  "sign"};
    return s;
  }();
  return seeds;
}

constexpr int kPoolPerFolder = 150;
constexpr int kSoundPool = 400;
const char* const kSkies[] = {"sr",  "night", "dusk", "cp",     "kpsky1", "city",
                              "fog", "storm", "grey", "sunset", "rain",   "space"};

// A texture of the shared pool, in the spelling of the game's files.
QByteArray poolTexture(int index) {
  const Seeds& s = seeds();
  const int folder = index / kPoolPerFolder;
  const int n = index % kPoolPerFolder;
  return s.folders.at(folder % s.folders.size()) + "/c_met" + QByteArray::number(n / 5) + "_" +
         QByteArray::number(n % 5) + (folder >= s.folders.size() ? "b" : "");
}

// The first letter of each path part upper-cased, as some mappers spell names.
QByteArray otherCase(QByteArray name) {
  bool partStart = true;
  for (char& c : name) {
    if (partStart && c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
    partStart = c == '/' || c == '_';
  }
  return name;
}

QByteArray soundName(Dice& dice, int map) {
  if (dice.chance(15)) {  // the map's own sounds
    return "m" + QByteArray::number(map) + "/voice" + QByteArray::number(dice.below(40)) + ".wav";
  }
  const int n = dice.below(kSoundPool);
  QByteArray name = (n % 3 == 0   ? "world/amb"
                     : n % 3 == 1 ? "misc/mach"
                                  : "ambience/city") +
                    QByteArray::number(n);
  return n % 4 == 0 ? name : name + ".wav";  // some without extension, as mappers write them
}

// The textures of one map: from the shared pool and from the map's own folder.
QList<QByteArray> mapTextures(Dice& dice, int map, int count) {
  QList<QByteArray> names;
  const int folders = static_cast<int>(seeds().folders.size()) * 2;
  const int poolSize = folders * kPoolPerFolder;
  // Each map uses a few neighbouring folders of the pool, as a level uses a few texture sets.
  const int firstFolder = dice.below(folders);
  for (int i = 0; i < count; ++i) {
    if (dice.chance(25)) {
      names.append("m" + QByteArray::number(map) + "/own_" + QByteArray::number(i));
    } else {
      const int folder = (firstFolder + dice.below(6)) % folders;
      const int index = (folder * kPoolPerFolder + dice.below(kPoolPerFolder)) % poolSize;
      const QByteArray name = poolTexture(index);
      names.append(dice.chance(8) ? otherCase(name) : name);
    }
  }
  return names;
}

QByteArray entityText(Dice& dice, int map, qsizetype size) {
  QByteArray text = seeds().entities;
  text.insert(text.indexOf("\"classname\" \"worldspawn\""),
              "\"sky\" \"" + QByteArray(kSkies[dice.below(12)]) + "\"\n\"message\" \"Map " +
                  QByteArray::number(map) + "\"\n");
  int n = 0;
  while (text.size() < size) {
    const QByteArray origin = QByteArray::number(dice.below(4096) - 2048) + " " +
                              QByteArray::number(dice.below(4096) - 2048) + " " +
                              QByteArray::number(dice.below(512));
    if (++n % 3 == 0) {
      text += "{\n\"classname\" \"target_speaker\"\n\"origin\" \"" + origin + "\"\n\"noise\" \"" +
              soundName(dice, map) + "\"\n\"volume\" \"0.8\"\n\"spawnflags\" \"1\"\n}\n";
    } else {
      text += "{\n\"origin\" \"" + origin + "\"\n\"light\" \"" +
              QByteArray::number(dice.below(400)) +
              "\"\n\"_color\" \"1 0.9 0.7\"\n\"classname\" \"light\"\n\"targetname\" \"l" +
              QByteArray::number(n) + "\"\n}\n";
    }
  }
  return text;
}

QByteArray compiledMap(int map, const CorpusScale& scale) {
  Dice dice(static_cast<std::uint64_t>(map) * 2 + 1);
  const double golden = 0.6180339887 * map;
  const double megabytes = 0.7 + 1.5 * (golden - static_cast<int>(golden));
  const auto size = static_cast<qsizetype>(megabytes * 1024 * 1024 * scale.sizeFactor);

  test::BspBuilder builder;
  const QList<QByteArray> names = mapTextures(
      dice, map, std::max(4, static_cast<int>((250 + dice.below(350)) * scale.sizeFactor)));
  // A compiler writes one record per texture and surface setting, in the order of the faces:
  // a texture comes back many times, mostly next to its own kind.
  for (qsizetype i = 0; i < names.size(); ++i) {
    const int repeats = 2 + dice.below(7);
    for (int r = 0; r < repeats; ++r) {
      const QByteArray& name =
          dice.chance(70) ? names.at(i) : names.at(dice.below(static_cast<int>(i + 1)));
      builder.texture(name);
    }
  }
  builder.entities(entityText(dice, map, size / 8) + '\0');
  QByteArray bytes = builder.build();
  const QByteArray& geometry = seeds().geometry;
  while (bytes.size() < size) {
    bytes += geometry.left(size - bytes.size());
  }
  return bytes;
}

QByteArray mapSource(int map, const CorpusScale& scale) {
  Dice dice(static_cast<std::uint64_t>(map) * 2 + 1000001);
  const auto size = static_cast<qsizetype>(2 * 1024 * 1024 * scale.sizeFactor);
  const QByteArray eol = map % 2 == 0 ? "\n" : "\r\n";
  const QList<QByteArray> names = mapTextures(
      dice, map, std::max(4, static_cast<int>((300 + dice.below(400)) * scale.sizeFactor)));
  const Seeds& s = seeds();

  QByteArray text = "// Game: Kingpin" + eol + "// Format: Quake2 (Valve)" + eol + "// entity 0" +
                    eol + "{" + eol + "\"mapversion\" \"220\"" + eol +
                    "\"classname\" \"worldspawn\"" + eol + "\"sky\" \"" +
                    QByteArray(kSkies[dice.below(12)]) + "\"" + eol;
  const qsizetype brushesEnd = size * 9 / 10;
  int brush = 0;
  int face = 0;
  while (text.size() < brushesEnd) {
    text += "// brush " + QByteArray::number(brush++) + eol + "{" + eol;
    const QByteArray& texture = names.at(dice.below(static_cast<int>(names.size())));
    for (int f = 0; f < 6; ++f) {
      // Most brushes have one texture; some faces differ.
      const QByteArray& name =
          dice.chance(80) ? texture : names.at(dice.below(static_cast<int>(names.size())));
      QByteArray line = s.faces.at(face++ % s.faces.size());
      line.replace("%T", name);
      text += line + eol;
    }
    text += "}" + eol;
  }
  text += "}" + eol;
  int n = 0;
  while (text.size() < size) {
    text += "// entity " + QByteArray::number(++n) + eol + "{" + eol +
            "\"classname\" \"target_speaker\"" + eol + "\"origin\" \"" +
            QByteArray::number(dice.below(4096) - 2048) + " 0 64\"" + eol + "\"noise\" \"" +
            soundName(dice, map) + "\"" + eol + "}" + eol;
  }
  return text;
}

MapCorpus emptyCorpus() {
  MapCorpus corpus;
  corpus.dir = std::make_unique<QTemporaryDir>();
  if (!corpus.dir->isValid()) {
    qFatal("cannot make a temporary folder");
  }
  corpus.mapDir = corpus.dir->filePath(QStringLiteral("maps"));
  QDir().mkpath(corpus.mapDir);
  return corpus;
}

}  // namespace

CorpusScale CorpusScale::full() {
  return scaled(1.0, 400, {10000, 100000, 200000}, {10000, 100000});
}

CorpusScale CorpusScale::small() {
  return scaled(0.05, 16, {1000, 4000, 8000}, {1000, 4000});
}

MapCorpus makeMixedCorpus(const CorpusScale& scale, const QString& folder) {
  MapCorpus corpus;
  if (folder.isEmpty()) {
    corpus = emptyCorpus();
  } else {
    corpus.mapDir = QDir(folder).filePath(QStringLiteral("maps"));
  }
  // A corpus made before, in full, is taken as it is: the same maps come out every time.
  const QString marker = QDir(corpus.mapDir).filePath(QStringLiteral(".complete"));
  const QByteArray made = QByteArray::number(scale.bspCount) + ' ' +
                          QByteArray::number(scale.mapCount) + ' ' +
                          QByteArray::number(scale.sizeFactor);
  QFile done(marker);
  const bool reuse = !folder.isEmpty() && done.open(QIODevice::ReadOnly) && done.readAll() == made;
  done.close();
  if (!folder.isEmpty() && !reuse) {
    QDir(corpus.mapDir).removeRecursively();
    QDir().mkpath(corpus.mapDir);
  }
  for (int i = 0; i < scale.bspCount + scale.mapCount; ++i) {
    const bool compiled = i < scale.bspCount;
    const QString name =
        QStringLiteral("kp%1.%2").arg(i, 3, 10, QLatin1Char('0')).arg(compiled ? "bsp" : "map");
    const QString path = QDir(corpus.mapDir).filePath(name);
    if (reuse) {
      corpus.bytes += QFileInfo(path).size();
    } else {
      const QByteArray bytes = compiled ? compiledMap(i, scale) : mapSource(i, scale);
      writeFile(path, bytes);
      corpus.bytes += bytes.size();
    }
    (compiled ? corpus.bspMaps : corpus.mapMaps).append(name);
  }
  if (!folder.isEmpty() && !reuse) {
    writeFile(marker, made);
  }
  // The game ships about half of the shared textures and sounds, and a few skies.
  const int poolSize = static_cast<int>(seeds().folders.size()) * 2 * kPoolPerFolder;
  for (int i = 0; i < poolSize; i += 2) {
    corpus.stockTextures.append(QString::fromLatin1(poolTexture(i)) + QStringLiteral(".tga"));
  }
  for (int n = 0; n < kSoundPool; n += 2) {
    corpus.stockSounds.append(QStringLiteral("world/amb%1.wav").arg(n));
  }
  corpus.stockSkies = {QStringLiteral("sr"), QStringLiteral("cp"), QStringLiteral("night")};
  return corpus;
}

CommandFiles commandFiles(const MapCorpus& corpus, const QStringList& maps, const QString& name) {
  CommandFiles files;
  files.appDir = QDir::cleanPath(QDir(corpus.mapDir).filePath(QStringLiteral("../app-") + name));
  files.mapList = files.appDir + QStringLiteral("/maps.kml");
  if (QFile::exists(files.mapList)) {
    return files;
  }
  const auto lines = [](const QStringList& list) {
    QByteArray text;
    for (const QString& line : list) {
      text += line.toUtf8() + "\r\n";
    }
    return text;
  };
  writeFile(files.appDir + QStringLiteral("/ostrn.ini"),
            "[Path]\r\nGameInstallDir=" + corpus.mapDir.toUtf8() + "\r\nDefaultMapDir=" +
                corpus.mapDir.toUtf8() + "\r\nDefaultOutputDir=" + corpus.mapDir.toUtf8() + "\r\n");
  writeFile(files.appDir + QStringLiteral("/skys.txt"), lines(corpus.stockSkies));
  writeFile(files.appDir + QStringLiteral("/sounds.txt"), lines(corpus.stockSounds));
  writeFile(files.appDir + QStringLiteral("/textures.txt"), lines(corpus.stockTextures));
  writeFile(files.mapList, lines(maps));
  return files;
}

MapCorpus makeDistinctCorpus(int distinct) {
  constexpr int kPerMap = 2500;
  MapCorpus corpus = emptyCorpus();
  const int maps = (distinct + kPerMap - 1) / kPerMap;
  for (int m = 0; m < maps; ++m) {
    test::BspBuilder builder;
    const int first = m * kPerMap;
    const int last = std::min(distinct, first + kPerMap);
    for (int round = 0; round < 2; ++round) {
      for (int j = first; j < last; ++j) {
        // A multiplier prime to the count scatters consecutive names over the whole order.
        const qint64 scattered = (static_cast<qint64>(j) * 7919 + 13) % distinct;
        builder.texture("grow/d" + QByteArray::number(scattered % 512) + "/w" +
                        QByteArray::number(scattered));
      }
    }
    builder.entities(seeds().entities + '\0');
    const QString name = QStringLiteral("grow%1.bsp").arg(m, 3, 10, QLatin1Char('0'));
    const QByteArray bytes = builder.build();
    writeFile(QDir(corpus.mapDir).filePath(name), bytes);
    corpus.bytes += bytes.size();
    corpus.bspMaps.append(name);
  }
  return corpus;
}

InstallCorpus makeInstallCorpus(int entries) {
  InstallCorpus corpus;
  corpus.dir = std::make_unique<QTemporaryDir>();
  corpus.installDir = corpus.dir->filePath(QStringLiteral("Kingpin"));
  for (int i = 0; i < entries; ++i) {
    const int folder = i / 200;
    QString directory;
    QString file;
    if (folder % 10 == 9) {
      directory = QStringLiteral("/main/sound/world%1/").arg(folder);
      file = QStringLiteral("s%1.wav").arg(i);
    } else {
      directory = QStringLiteral("/main/textures/set%1/").arg(folder);
      file = QStringLiteral("wall%1.tga").arg(i);
    }
    corpus.entries.append(directory + file);
    if (i % 2 != 0) {
      continue;  // half of the files are not there
    }
    // Some folders and files are spelled on disk in other letter case than in the maps.
    QString onDisk = directory;
    if (folder % 7 == 3) {
      const qsizetype last = onDisk.lastIndexOf(QLatin1Char('/'), -2) + 1;
      onDisk.replace(last, onDisk.size() - last, onDisk.mid(last).toUpper());
    }
    onDisk += i % 20 == 0 ? file.toUpper() : file;
    writeFile(corpus.installDir + onDisk, QByteArray());
  }
  return corpus;
}

}  // namespace ostrune::bench
