#include "analysis/StockListGenerator.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <memory>

#include "analysis/PakDirectory.h"
#include "base/TextCollation.h"
#include "base/TextDecoding.h"
#include "base/UserError.h"
#include "files/AtomicFile.h"
#include "files/NativePath.h"

namespace ostrune {
namespace {

const QString SkySuffix = QStringLiteral("bk.tga");

// Names are the same name as the game's file system takes them: by the one case folding.
bool sameName(QStringView a, QStringView b) {
  return nameKey(a) == nameKey(b);
}

// The paks of a main folder in the order the game reads them.
QStringList findPaks(const QString& mainDir) {
  const QDir folder(mainDir);
  QStringList paths;
  for (const QString& name : StockListGenerator::pakReadOrder(
           folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))) {
    paths.append(folder.filePath(name));
  }
  return paths;
}

void requireReadable(const QString& directory) {
  if (!QDir(directory).isReadable()) {
    throw UserError(QStringLiteral("Cannot read directory %1").arg(directory));
  }
}

}  // namespace

StockListGenerator::StockListGenerator(const QString& installDir, LooseFiles looseFiles)
    : installDir_(installDir), looseFiles_(looseFiles) {}

QStringList StockListGenerator::pakReadOrder(const QStringList& fileNames) {
  static const QRegularExpression pakName(QStringLiteral("^pak([0-9]+)\\.pak$"),
                                          QRegularExpression::CaseInsensitiveOption);
  struct PakFile {
    QString number;  // the digits of pakN.pak without leading zeros, so "pak01" sorts as pak1
    QString name;
  };
  std::vector<PakFile> paks;
  for (const QString& name : fileNames) {
    const QRegularExpressionMatch match = pakName.match(name);
    if (!match.hasMatch()) {
      continue;
    }
    QString number = match.captured(1);
    while (number.size() > 1 && number.front() == QLatin1Char('0')) {
      number.remove(0, 1);
    }
    paks.push_back({number, name});
  }
  // Numbers of any length compare by length first; equal numbers keep the listing's order.
  std::stable_sort(paks.begin(), paks.end(), [](const PakFile& a, const PakFile& b) {
    if (a.number.size() != b.number.size()) {
      return a.number.size() < b.number.size();
    }
    return a.number < b.number;
  });
  QStringList names;
  for (const PakFile& pak : paks) {
    names.append(pak.name);
  }
  return names;
}

void StockListGenerator::read() {
  skies_.clear();
  sounds_.clear();
  textures_.clear();
  pakFiles_.clear();
  looseFilesLeftOut_ = 0;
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

    for (const QString& pak : findPaks(mainDir)) {
      const PakDirectory directory = readPakDirectory(pak);
      if (!directory.ok()) {
        throw UserError(directory.error);
      }
      for (const PakEntry& entry : directory.entries) {
        addName(entry.name);
      }
      pakFiles_.append(pak);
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
    looseFilesLeftOut_ = 0;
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
      addLooseName(path);
    }
  }
  ancestors.removeLast();
}

StockListGenerator::StockName StockListGenerator::stockNameOf(QStringView path) {
  const qsizetype slash = path.indexOf(QLatin1Char('/'));
  if (slash <= 0 || slash + 1 >= path.size()) {
    return {};
  }
  // A list holds one name a line: a line break in a name would write two names that nothing
  // holds. No file of the game has one, and no line of a list can match it.
  if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'))) {
    return {};
  }
  const QStringView folder = path.first(slash);
  const QStringView rest = path.sliced(slash + 1);
  if (sameName(folder, u"sound")) {
    return {StockKind::Sound, rest.toString()};
  }
  if (sameName(folder, u"textures")) {
    return {StockKind::Texture, rest.toString()};
  }
  if (sameName(folder, u"env") && rest.size() > SkySuffix.size() &&
      sameName(rest.last(SkySuffix.size()), SkySuffix)) {
    return {StockKind::Sky, rest.chopped(SkySuffix.size()).toString()};
  }
  return {};
}

void StockListGenerator::addName(QStringView path) {
  const StockName found = stockNameOf(path);
  switch (found.kind) {
    case StockKind::Sky:
      skies_.add(found.name);
      break;
    case StockKind::Sound:
      sounds_.add(found.name);
      break;
    case StockKind::Texture:
      textures_.add(found.name);
      break;
    case StockKind::None:
      break;
  }
}

void StockListGenerator::addLooseName(QStringView path) {
  if (looseFiles_ == LooseFiles::Counted) {
    addName(path);
    return;
  }
  const StockName found = stockNameOf(path);
  const SortedList* list = found.kind == StockKind::Sky       ? &skies_
                           : found.kind == StockKind::Sound   ? &sounds_
                           : found.kind == StockKind::Texture ? &textures_
                                                              : nullptr;
  if (list != nullptr && !list->contains(found.name)) {
    ++looseFilesLeftOut_;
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

void StockListGenerator::checkOutputFolder(const QString& outDir) {
  // Only the last folder is made: a slip in a parent folder's name must not make a tree of new
  // folders at the root of the disk.
  const QFileInfo out(QDir::cleanPath(outDir));
  if (out.exists() && !out.isDir()) {
    throw UserError(
        QStringLiteral("Cannot write the stock lists into %1: it is a file, not a folder")
            .arg(outDir));
  }
  if (!out.exists()) {
    const QFileInfo parent(out.absolutePath());
    if (!parent.isDir()) {
      const QString why = parent.exists() ? QStringLiteral("%1 is not a folder")
                                          : QStringLiteral("the folder %1 does not exist");
      throw UserError(QStringLiteral("Cannot create directory %1: %2")
                          .arg(outDir, why.arg(QDir::toNativeSeparators(parent.filePath()))));
    }
  }
}

void StockListGenerator::prepareOutputFolder(const QString& outDir) {
  checkOutputFolder(outDir);
  if (!QFileInfo(QDir::cleanPath(outDir)).exists() && !QDir().mkdir(outDir)) {
    throw UserError(QStringLiteral("Cannot create directory %1").arg(outDir));
  }
}

void StockListGenerator::write(const QString& outDir, const WriteSteps& steps) const {
  prepareOutputFolder(outDir);
  const std::array<std::pair<QString, const SortedList*>, 3> lists = {{
      {QStringLiteral("skys.txt"), &skies_},
      {QStringLiteral("sounds.txt"), &sounds_},
      {QStringLiteral("textures.txt"), &textures_},
  }};
  // Every file is written in full to its temporary before the first one replaces its old
  // version: a failure on the way leaves all three old files as they were.
  std::array<std::unique_ptr<AtomicFile>, 3> files;
  for (size_t i = 0; i < lists.size(); ++i) {
    files[i] = std::make_unique<AtomicFile>(joinNative(outDir, lists[i].first), steps);
    if (!files[i]->write(listFileBytes(*lists[i].second))) {
      throw UserError(QStringLiteral("Cannot create file %1").arg(files[i]->path()));
    }
  }
  // Three renames cannot be one step: when a later one fails, the message says which lists are
  // already new and which are still the old ones.
  for (size_t i = 0; i < files.size(); ++i) {
    if (!files[i]->commit()) {
      QString message = QStringLiteral("Cannot create file %1").arg(files[i]->path());
      if (i > 0) {
        QStringList replaced;
        QStringList kept;
        for (size_t j = 0; j < lists.size(); ++j) {
          (j < i ? replaced : kept).append(lists[j].first);
        }
        message += QStringLiteral(" (replaced: %1; kept as they were: %2)")
                       .arg(replaced.join(QStringLiteral(", ")), kept.join(QStringLiteral(", ")));
      }
      throw UserError(message);
    }
  }
}

}  // namespace ostrune
