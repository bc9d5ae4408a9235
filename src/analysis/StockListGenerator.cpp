#include "analysis/StockListGenerator.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <memory>

#include "analysis/PakDirectory.h"
#include "platform/AtomicFile.h"
#include "platform/NativePath.h"
#include "platform/TextDecoding.h"
#include "platform/UserError.h"

namespace ostrune {
namespace {

const QString SkySuffix = QStringLiteral("bk.tga");

bool sameName(QStringView a, QStringView b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct PakFile {
  QString number;  // the digits of pakN.pak without leading zeros, so "pak01" sorts as pak1
  QString path;
};

// The paks of a main folder in the order the game reads them: pak0, pak1, ..., pak9, pak10.
std::vector<PakFile> findPaks(const QString& mainDir) {
  static const QRegularExpression pakName(QStringLiteral("^pak([0-9]+)\\.pak$"),
                                          QRegularExpression::CaseInsensitiveOption);
  std::vector<PakFile> paks;
  const QFileInfoList files =
      QDir(mainDir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& file : files) {
    const QRegularExpressionMatch match = pakName.match(file.fileName());
    if (!match.hasMatch()) {
      continue;
    }
    QString number = match.captured(1);
    while (number.size() > 1 && number.front() == QLatin1Char('0')) {
      number.remove(0, 1);
    }
    paks.push_back({number, file.filePath()});
  }
  // Numbers of any length compare by length first; equal numbers keep the listing's order.
  std::stable_sort(paks.begin(), paks.end(), [](const PakFile& a, const PakFile& b) {
    if (a.number.size() != b.number.size()) {
      return a.number.size() < b.number.size();
    }
    return a.number < b.number;
  });
  return paks;
}

void requireReadable(const QString& directory) {
  if (!QDir(directory).isReadable()) {
    throw UserError(QStringLiteral("Cannot read directory %1").arg(directory));
  }
}

}  // namespace

StockListGenerator::StockListGenerator(const QString& installDir) : installDir_(installDir) {}

void StockListGenerator::read() {
  skies_.clear();
  sounds_.clear();
  textures_.clear();
  pakFiles_.clear();
  try {
    if (!QFileInfo(installDir_).isDir()) {
      throw UserError(QStringLiteral("Cannot open directory %1").arg(installDir_));
    }
    requireReadable(installDir_);
    const QString mainDir =
        resolvePathIgnoringCase(joinNative(installDir_, QStringLiteral("main")));
    if (mainDir.isEmpty() || !QFileInfo(mainDir).isDir()) {
      throw UserError(QStringLiteral("Cannot find folder main in %1").arg(installDir_));
    }
    requireReadable(mainDir);

    for (const PakFile& pak : findPaks(mainDir)) {
      const PakDirectory directory = readPakDirectory(pak.path);
      if (!directory.ok()) {
        throw UserError(directory.error);
      }
      for (const PakEntry& entry : directory.entries) {
        addName(entry.name);
      }
      pakFiles_.append(pak.path);
    }

    // Only the three folders the lists come from are walked, not the whole of main/ with its
    // maps and saved games.
    const QFileInfoList folders = QDir(mainDir).entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& folder : folders) {
      const QString name = folder.fileName();
      if (sameName(name, u"env") || sameName(name, u"sound") || sameName(name, u"textures")) {
        QStringList ancestors;
        addLooseFiles(folder.filePath(), name, ancestors);
      }
    }
  } catch (...) {
    skies_.clear();
    sounds_.clear();
    textures_.clear();
    pakFiles_.clear();
    throw;
  }
}

void StockListGenerator::addLooseFiles(const QString& directory, const QString& relative,
                                       QStringList& ancestors) {
  // A folder linked into itself would be walked forever; a folder linked in beside its target
  // is walked under both names, since the game finds the files under both.
  const QString canonical = QFileInfo(directory).canonicalFilePath();
  if (ancestors.contains(canonical)) {
    return;
  }
  requireReadable(directory);
  ancestors.append(canonical);
  const QFileInfoList entries = QDir(directory).entryInfoList(
      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& entry : entries) {
    const QString path = relative + QLatin1Char('/') + entry.fileName();
    if (entry.isDir()) {
      addLooseFiles(entry.filePath(), path, ancestors);
    } else if (entry.isFile()) {
      addName(path);
    }
  }
  ancestors.removeLast();
}

void StockListGenerator::addName(QStringView path) {
  const qsizetype slash = path.indexOf(QLatin1Char('/'));
  if (slash <= 0 || slash + 1 >= path.size()) {
    return;
  }
  const QStringView folder = path.first(slash);
  const QStringView rest = path.sliced(slash + 1);
  if (sameName(folder, u"sound")) {
    sounds_.add(rest.toString());
  } else if (sameName(folder, u"textures")) {
    textures_.add(rest.toString());
  } else if (sameName(folder, u"env") && rest.size() > SkySuffix.size() &&
             rest.endsWith(SkySuffix, Qt::CaseInsensitive)) {
    skies_.add(rest.chopped(SkySuffix.size()).toString());
  }
}

QByteArray StockListGenerator::listFileBytes(const SortedList& names) {
  QByteArray bytes;
  for (const QString& name : names) {
    bytes += encodeText(name);
    bytes += "\r\n";
  }
  return bytes;
}

void StockListGenerator::write(const QString& outDir) const {
  if (!QDir().mkpath(outDir)) {
    throw UserError(QStringLiteral("Cannot create directory %1").arg(outDir));
  }
  const std::array<std::pair<QString, const SortedList*>, 3> lists = {{
      {QStringLiteral("skys.txt"), &skies_},
      {QStringLiteral("sounds.txt"), &sounds_},
      {QStringLiteral("textures.txt"), &textures_},
  }};
  // Every file is written in full to its temporary before the first one replaces its old
  // version: a failure on the way leaves all three old files as they were.
  std::array<std::unique_ptr<AtomicFile>, 3> files;
  for (size_t i = 0; i < lists.size(); ++i) {
    files[i] = std::make_unique<AtomicFile>(joinNative(outDir, lists[i].first));
    if (!files[i]->write(listFileBytes(*lists[i].second))) {
      throw UserError(QStringLiteral("Cannot create file %1").arg(files[i]->path()));
    }
  }
  for (const std::unique_ptr<AtomicFile>& file : files) {
    if (!file->commit()) {
      throw UserError(QStringLiteral("Cannot create file %1").arg(file->path()));
    }
  }
}

}  // namespace ostrune
