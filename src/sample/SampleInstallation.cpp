#include "sample/SampleInstallation.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/UserError.h"
#include "files/AtomicFile.h"
#include "sample/BspWriter.h"
#include "sample/PcxWriter.h"
#include "sample/Pixels.h"
#include "sample/TgaWriter.h"
#include "sample/WavWriter.h"

namespace ostrune::sample {
namespace {

constexpr int kSampleRate = 22050;

// The same value for the same arguments, scattered over 0..255: the pictures' texture.
int noise(int x, int y, int seed) {
  quint32 h = quint32(x) * 374761393u + quint32(y) * 668265263u + quint32(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return int((h ^ (h >> 16)) & 0xff);
}

quint32 rgb(int r, int g, int b) {
  const auto clamp = [](int v) { return quint32(std::clamp(v, 0, 255)); };
  return 0xff000000u | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

quint32 mix(quint32 from, quint32 to, double t) {
  const auto channel = [&](int shift) {
    const int a = int((from >> shift) & 0xff);
    const int b = int((to >> shift) & 0xff);
    return int(std::lround(a + (b - a) * t));
  };
  return rgb(channel(16), channel(8), channel(0));
}

// One side of the sky: dusk over a city whose roofs and lit windows differ per side.
QImage skySide(int seed) {
  constexpr int size = 256;
  constexpr int horizon = 176;
  return paintPicture(size, size, [seed](int x, int y) {
    const int block = x / 24;
    const int roof = horizon - 20 - noise(block, 0, seed) / 4;
    if (y >= roof) {
      const bool window = (x % 24) % 6 == 2 && y % 8 < 3 && noise(x / 6, y / 8, seed) > 170;
      return window ? rgb(230, 200, 90) : rgb(18, 16, 22);
    }
    if (noise(x, y, seed + 7) > 253 && y < horizon - 60) {
      return rgb(220, 220, 240);  // a star
    }
    const double t = double(y) / horizon;
    return mix(rgb(16, 24, 72), rgb(200, 100, 50), t * t);
  });
}

QImage skyUp() {
  return paintPicture(256, 256, [](int x, int y) {
    return noise(x, y, 11) > 250 ? rgb(230, 230, 250) : rgb(14, 20, 60);
  });
}

QImage skyDown() {
  return paintPicture(256, 256, [](int x, int y) {
    const bool line = x % 32 == 0 || y % 32 == 0;
    return line ? rgb(60, 56, 48) : rgb(30 + noise(x, y, 3) / 16, 28, 24);
  });
}

QImage brick() {
  return paintPicture(64, 64, [](int x, int y) {
    const int row = y / 16;
    const int shifted = x + (row % 2) * 16;
    if (y % 16 == 15 || shifted % 32 == 31) {
      return rgb(170, 165, 150);  // mortar
    }
    const int shade = noise(shifted / 32, row, 5) / 8 + noise(x, y, 6) / 32;
    return rgb(140 + shade, 60 + shade / 2, 40);
  });
}

QImage metal() {
  return paintPicture(64, 64, [](int x, int y) {
    const bool rivet = (x % 32 - 4) * (x % 32 - 4) + (y % 32 - 4) * (y % 32 - 4) <= 4;
    if (rivet) {
      return rgb(200, 205, 215);
    }
    const int stripe = ((x + y) / 4) % 2 == 0 ? 12 : 0;
    return rgb(90 + stripe, 100 + stripe, 115 + stripe);
  });
}

QImage crate() {
  return paintPicture(64, 64, [](int x, int y) {
    const bool frame = x < 6 || x >= 58 || y < 6 || y >= 58;
    const bool brace = std::abs(x - y) < 4 || std::abs(x + y - 63) < 4;
    if (frame || brace) {
      return rgb(150, 100, 40);
    }
    return (y / 8) % 2 == 0 ? rgb(190, 140, 70) : rgb(175, 125, 60);
  });
}

QImage grate() {
  return paintPicture(64, 64, [](int x, int y) {
    const bool bar = x % 16 < 4 || y % 16 < 4;
    const int level = bar ? 200 - noise(x, y, 9) / 8 : 40;
    return rgb(level, level, level);
  });
}

// The picture offered for the include list: rings in the program's colours.
QImage emblem() {
  return paintPicture(160, 80, [](int x, int y) {
    const double dx = x - 80;
    const double dy = (y - 40) * 2.0;
    const int ring = int(std::sqrt(dx * dx + dy * dy)) / 10;
    return ring % 2 == 0 ? rgb(208, 176, 64) : rgb(16, 16, 48);
  });
}

QByteArray entity(const std::vector<std::pair<QByteArray, QByteArray>>& keys,
                  const QByteArray& brushes = {}) {
  QByteArray text = "{\n";
  for (const auto& [key, value] : keys) {
    text += '"' + key + "\" \"" + value + "\"\n";
  }
  return text + brushes + "}\n";
}

QByteArray compiledMap() {
  BspFile bsp;
  for (const char* name : {"ostrune/brick", "ostrune/metal", "ostrune/missing"}) {
    bsp.texInfo += BspFile::textureRecord(name);
  }
  bsp.entities =
      entity({{"classname", "worldspawn"}, {"message", "Ostrune sample yard"}, {"sky", "ostsky"}}) +
      entity({{"classname", "target_speaker"}, {"noise", "ostrune/hum.wav"}}) +
      entity({{"classname", "target_speaker"}, {"noise", "world/city.wav"}});
  bsp.entities += '\0';
  return bsp.build();
}

// A box brush of six faces, all with the same texture, as an editor writes it.
QByteArray boxBrush(const QByteArray& texture, int x) {
  const QByteArray lo = QByteArray::number(x);
  const QByteArray hi = QByteArray::number(x + 64);
  const QByteArray faces[] = {
      "( " + lo + " 0 0 ) ( " + lo + " 1 0 ) ( " + lo + " 0 1 )",
      "( " + hi + " 0 0 ) ( " + hi + " 0 1 ) ( " + hi + " 1 0 )",
      "( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 )",
      "( 0 64 0 ) ( 1 64 0 ) ( 0 64 1 )",
      "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 )",
      "( 0 0 64 ) ( 0 1 64 ) ( 1 0 64 )",
  };
  QByteArray text = "{\n";
  for (const QByteArray& face : faces) {
    text += face + ' ' + texture + " 0 0 0 1 1\n";
  }
  return text + "}\n";
}

QByteArray mapSource() {
  return "// Ostrune sample map source\n" +
         entity({{"classname", "worldspawn"}, {"sky", "cp"}}, boxBrush("ostrune/crate", 0) +
                                                                  boxBrush("ostrune/grate", 64) +
                                                                  boxBrush("ostrune/brick", 128)) +
         entity({{"classname", "target_speaker"}, {"noise", "ostrune/drip"}}) +
         entity({{"classname", "target_speaker"}, {"noise", "misc/w_pkup.wav"}});
}

// Every file of the sample, by its path below the installation's folder.
std::vector<std::pair<QString, QByteArray>> sampleFiles() {
  std::vector<std::pair<QString, QByteArray>> files;
  files.emplace_back(QStringLiteral("Kingpin.exe"), QByteArray());
  files.emplace_back(SampleFiles::kMapDir + '/' + SampleFiles::kCompiledMap, compiledMap());
  files.emplace_back(SampleFiles::kMapDir + '/' + SampleFiles::kMapSource, mapSource());
  files.emplace_back(QStringLiteral("main/txt/ostrune1.txt"),
                     "Ostrune sample yard\r\nA compiled map of the sample installation.\r\n");

  // Six of the seven sky images: the optional reflection image is not there.
  const std::pair<const char*, int> sides[] = {{"bk", 1}, {"ft", 2}, {"lf", 3}, {"rt", 4}};
  for (const auto& [side, seed] : sides) {
    files.emplace_back(QStringLiteral("main/env/ostsky%1.tga").arg(QLatin1String(side)),
                       writeTga(skySide(seed), {TgaKind::TrueColour24, seed % 2 == 0, false}));
  }
  files.emplace_back(QStringLiteral("main/env/ostskyup.tga"), writeTga(skyUp(), {}));
  files.emplace_back(QStringLiteral("main/env/ostskydn.tga"), writeTga(skyDown(), {}));

  // The textures in the kinds of Targa picture that maps use; ostrune/missing has none.
  files.emplace_back(QStringLiteral("main/textures/ostrune/brick.tga"),
                     writeTga(brick(), {TgaKind::TrueColour24, true, false}));
  files.emplace_back(QStringLiteral("main/textures/ostrune/metal.tga"),
                     writeTga(metal(), {TgaKind::TrueColour32, false, true}));
  files.emplace_back(QStringLiteral("main/textures/ostrune/crate.tga"),
                     writeTga(crate(), {TgaKind::ColourMapped, true, false}));
  files.emplace_back(QStringLiteral("main/textures/ostrune/grate.tga"),
                     writeTga(grate(), {TgaKind::Grey, false, false}));

  files.emplace_back(QStringLiteral("main/sound/ostrune/hum.wav"),
                     writeWav(fadingTone(110, 600, kSampleRate, 12000), kSampleRate));
  files.emplace_back(QStringLiteral("main/sound/ostrune/drip.wav"),
                     writeWav(fadingTone(880, 150, kSampleRate, 16000), kSampleRate));

  files.emplace_back(SampleFiles::kIncludeText,
                     "Ostrune sample installation\r\nPick this file in the include dialog.\r\n");
  files.emplace_back(SampleFiles::kIncludePicture, writePcx(emblem()));
  return files;
}

}  // namespace

QStringList writeSampleInstallation(const QString& dir) {
  const QDir root(dir);
  const QFileInfo info(dir);
  if (info.exists() && !info.isDir()) {
    throw UserError(QStringLiteral("%1 is not a folder").arg(dir));
  }
  if (info.exists() &&
      !root.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
    throw UserError(
        QStringLiteral("%1 is not empty: the sample goes into a new or empty folder").arg(dir));
  }
  // Only the last folder is made: a slip in a parent folder's name must not make a tree of new
  // folders at the root of the disk.
  if (const QFileInfo parent(QFileInfo(QDir::cleanPath(dir)).absolutePath());
      !info.exists() && !parent.exists()) {
    throw UserError(
        QStringLiteral("Cannot create directory %1: the folder %2 does not exist")
            .arg(QDir::toNativeSeparators(dir), QDir::toNativeSeparators(parent.filePath())));
  }
  QStringList written;
  for (const auto& [relative, bytes] : sampleFiles()) {
    const QString path = root.filePath(relative);
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder)) {
      throw UserError(
          QStringLiteral("Cannot create directory %1").arg(QDir::toNativeSeparators(folder)));
    }
    if (!writeFileAtomically(path, bytes)) {
      throw UserError(QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(path)));
    }
    written.append(relative);
  }
  return written;
}

}  // namespace ostrune::sample
