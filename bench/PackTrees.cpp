#include "PackTrees.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace ostrune::bench {
namespace {

// Raised when a tree's contents change, so that an older copy is made again.
constexpr int treeVersion = 1;

class TreeWriter {
 public:
  explicit TreeWriter(const QString& root) : root_(root), random_(20240601u) {
    for (int i = 0; i < 3000; ++i) {
      QByteArray word;
      const int length = 2 + static_cast<int>(random_() % 9);
      for (int k = 0; k < length; ++k) {
        word += static_cast<char>('a' + random_() % 26);
      }
      words_.push_back(word);
    }
  }

  // How a tree of many files spreads: their number, the sizes of each kind, and over how many
  // folders each kind is shared out.
  struct Spread {
    int files;
    double textLow, textHigh;
    std::vector<int> sides;  // of the pictures, picked for width and height alike
    double noiseLow, noiseHigh;
    int textFolders, pictureFolders, soundFolders;
  };

  // Two text-like, two TGA-like and one random file of every five.
  TreeSummary writeFiles(const Spread& spread) {
    const auto sides = static_cast<unsigned>(spread.sides.size());
    for (int i = 0; i < spread.files; ++i) {
      const int kind = i % 5;
      if (kind < 2) {
        writeFile(QStringLiteral("main/scripts/s%1/f%2.txt").arg(i % spread.textFolders).arg(i),
                  text(logUniform(spread.textLow, spread.textHigh)));
      } else if (kind < 4) {
        const int width = spread.sides[random_() % sides];
        const int height = spread.sides[random_() % sides];
        writeFile(
            QStringLiteral("main/textures/set%1/t%2.tga").arg(i % spread.pictureFolders).arg(i),
            tga(width, height));
      } else {
        writeFile(QStringLiteral("main/sound/s%1/n%2.wav").arg(i % spread.soundFolders).arg(i),
                  noise(logUniform(spread.noiseLow, spread.noiseHigh)));
      }
    }
    return summary_;
  }

  TreeSummary writeMixed() {
    return writeFiles({2000, 2e3, 2.5e5, {64, 128, 128, 256, 256, 512}, 8e3, 4e5, 13, 29, 11});
  }

  TreeSummary writeSmall() {
    return writeFiles({20000, 300, 2500, {8, 16, 16, 32}, 200, 1500, 97, 89, 31});
  }

  // One file: half of it text, then pictures one after the other, written block by block.
  TreeSummary writeLarge() {
    constexpr qint64 size = 1000000000;
    const QString path = root_ + QStringLiteral("/main/video/intro.dat");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
      qFatal("cannot write %s", qPrintable(path));
    }
    qint64 written = 0;
    while (written < size) {
      const bool textHalf = written < size / 2;
      QByteArray block =
          textHalf ? text(16 << 20) : tga(1024, 512 + static_cast<int>(random_() % 512));
      block.truncate(static_cast<qsizetype>(
          std::min<qint64>(block.size(), (textHalf ? size / 2 : size) - written)));
      if (file.write(block) != block.size()) {
        qFatal("cannot write %s", qPrintable(file.fileName()));
      }
      written += block.size();
    }
    ++summary_.files;
    summary_.bytes += written;
    return summary_;
  }

 private:
  qsizetype logUniform(double low, double high) {
    std::uniform_real_distribution<double> u(std::log(low), std::log(high));
    return static_cast<qsizetype>(std::exp(u(random_)));
  }

  // Lines of words with a skewed frequency, like entity text, shader scripts and readme files.
  QByteArray text(qsizetype size) {
    QByteArray bytes;
    bytes.reserve(size + 100);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    while (bytes.size() < size) {
      const int count = 3 + static_cast<int>(random_() % 10);
      for (int k = 0; k < count; ++k) {
        const double x = u(random_);
        bytes += words_[static_cast<std::size_t>(x * x * x * static_cast<double>(words_.size()))];
        bytes += k + 1 < count ? ' ' : '\n';
      }
      if (random_() % 4 == 0) {
        bytes += "\"origin\" \"" + QByteArray::number(static_cast<int>(random_() % 4096) - 2048) +
                 " " + QByteArray::number(static_cast<int>(random_() % 512)) + " 64\"\n";
      }
    }
    return bytes;
  }

  // An uncompressed 24-bit TGA: gradients, a brick pattern and a little noise.
  QByteArray tga(int width, int height) {
    QByteArray bytes(18 + width * height * 3, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = 24;
    const int base[3] = {static_cast<int>(random_() % 200), static_cast<int>(random_() % 200),
                         static_cast<int>(random_() % 200)};
    const int noise = 1 + static_cast<int>(random_() % 12);
    char* pixel = bytes.data() + 18;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const bool mortar = y % 16 == 0 || (x + (y / 16 % 2) * 16) % 32 == 0;
        for (int c = 0; c < 3; ++c) {
          int value = mortar ? 200 : base[c] + (x + y) * 40 / (width + height);
          value += static_cast<int>(random_() % static_cast<unsigned>(noise));
          *pixel++ = static_cast<char>(std::clamp(value, 0, 255));
        }
      }
    }
    return bytes;
  }

  // Data that does not compress, like the compressed sounds and pictures of a package.
  QByteArray noise(qsizetype size) {
    QByteArray bytes(size, '\0');
    for (char& byte : bytes) {
      byte = static_cast<char>(random_() & 0xFF);
    }
    return bytes;
  }

  void writeFile(const QString& relative, const QByteArray& bytes) {
    const QString path = root_ + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
      qFatal("cannot write %s", qPrintable(path));
    }
    ++summary_.files;
    summary_.bytes += bytes.size();
  }

  QString root_;
  std::mt19937 random_;
  std::vector<QByteArray> words_;
  TreeSummary summary_;
};

}  // namespace

const char* treeName(PackTree tree) {
  switch (tree) {
    case PackTree::Mixed:
      return "mixed 200 MB";
    case PackTree::Large:
      return "one file of 1 GB";
    case PackTree::Small:
      return "20,000 small files";
  }
  return "";
}

TreeSummary ensureTree(PackTree tree, const QString& folder) {
  const QString marker = folder + QStringLiteral("/.complete");
  QFile done(marker);
  if (done.open(QIODevice::ReadOnly)) {
    const QList<QByteArray> fields = done.readAll().split(' ');
    if (fields.size() == 3 && fields[0].toInt() == treeVersion) {
      return {fields[1].toInt(), fields[2].toLongLong()};
    }
  }
  QDir(folder).removeRecursively();
  std::printf("generating the tree \"%s\" in %s ...\n", treeName(tree), qPrintable(folder));
  std::fflush(stdout);
  TreeWriter writer(folder);
  const TreeSummary summary = tree == PackTree::Mixed   ? writer.writeMixed()
                              : tree == PackTree::Large ? writer.writeLarge()
                                                        : writer.writeSmall();
  if (done.open(QIODevice::WriteOnly)) {
    done.write(QByteArray::number(treeVersion) + ' ' + QByteArray::number(summary.files) + ' ' +
               QByteArray::number(summary.bytes));
  }
  return summary;
}

QString writePackSettings(const QString& app, const QString& tree) {
  QDir().mkpath(app);
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(app + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
      qFatal("cannot write %s", qPrintable(file.fileName()));
    }
  };
  write(QStringLiteral("ostrn.ini"), "[Path]\r\nGameInstallDir=" + tree.toUtf8() +
                                         "\r\nDefaultMapDir=" + tree.toUtf8() +
                                         "/main/maps\r\nDefaultOutputDir=" + app.toUtf8() + "\r\n");
  for (const char* list : {"skys.txt", "sounds.txt", "textures.txt"}) {
    write(QString::fromLatin1(list), {});
  }
  QByteArray entries;
  QDirIterator it(tree + QStringLiteral("/main"), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    entries += "/" + QDir(tree).relativeFilePath(it.next()).toUtf8() + "\r\n";
  }
  write(QStringLiteral("tree.kil"), entries);
  return app;
}

}  // namespace ostrune::bench
