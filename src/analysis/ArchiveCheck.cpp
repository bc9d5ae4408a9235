#include "analysis/ArchiveCheck.h"

#include <QByteArray>
#include <QIODevice>
#include <QSet>
#include <algorithm>
#include <limits>
#include <set>
#include <string>

#include "analysis/ReadBspFile.h"
#include "analysis/ReadMapFile.h"
#include "base/TextCollation.h"
#include "base/TextDecoding.h"
#include "core/EntryPath.h"
#include "files/DeviceByteSource.h"
#include "files/NativePath.h"
#include "files/RegularFile.h"
#include "formats/ByteSource.h"
#include "formats/FormatError.h"
#include "formats/ZipArchive.h"
#include "state/SharedState.h"
#include "ui/Dialogs.h"

namespace ostrune {
namespace {

// The two rules that the check shares with the installer and with the game, each reached
// through one function here: how the installer takes an entry's name apart into the path it
// writes and which names it refuses (its own entry check, which takes the names that Windows
// cannot hold from the one rule of formats/WindowsName), and how the game tells two names apart
// (the name keys, on the one case folding of formats/CaseFolding).

// The path below the chosen folder that the installer writes an entry to, its names joined by
// "/", or the installer's reason for refusing it.
struct InstalledName {
  QString path;
  bool directory = false;
  QString refusal;  // empty when the installer takes the name
};

InstalledName installedName(const std::string& name) {
  const sfx::EntryPath parsed = sfx::parseEntryPath(name);
  InstalledName installed;
  installed.directory = parsed.directory;
  installed.refusal = QString::fromStdString(parsed.refusal);
  for (const std::string& part : parsed.parts) {
    if (!installed.path.isEmpty()) {
      installed.path += QLatin1Char('/');
    }
    installed.path += decodeName(part);
  }
  return installed;
}

// Equal for two paths exactly when the game takes them for the same file. The game opens a
// file through Windows, which takes its path apart at "/" and "\", passes over empty names and
// ".", steps back at "..", and finds each name without regard to case and with its trailing dots
// and blanks dropped (windowsLookupKey). A path that steps back above where it starts keeps its
// spelling, behind a "/" that begins no path of the archive.
QString gameNameKey(QStringView path) {
  QStringList names;
  const QString separated = path.toString().replace(QLatin1Char('\\'), QLatin1Char('/'));
  for (const QStringView name : QStringTokenizer(separated, u'/')) {
    if (name.isEmpty() || name == u".") {
      continue;
    }
    if (name == u"..") {
      if (names.isEmpty()) {
        return QLatin1Char('/') + nameKey(path);
      }
      names.removeLast();
      continue;
    }
    names.append(windowsLookupKey(name));
  }
  return names.join(QLatin1Char('/'));
}

// The game's folder below the install directory, in front of its "maps/".
constexpr QLatin1StringView kMainFolder{"main/"};

// A map is read whole into memory. Map sources are held to the limit of every text file read
// from outside, as on the disk; compiled maps to the same, which none comes near: the engine's
// own limits on their lumps add up to some 20 MB.
constexpr qint64 kMaxMapSize = kMaxTextFileSize;

// Notes what a map reader reports, as one problem of the map, its name in front.
class MapMessages : public Dialogs {
 public:
  MapMessages(const QString& map, QStringList& problems) : map_(map), problems_(problems) {}

  void message(MessageIcon, const QString&, const QString& text) override {
    problems_.append(map_ + QStringLiteral(": ") + text);
  }
  std::optional<QString> openFileName(const FileDialogOptions&) override { return std::nullopt; }
  std::optional<QString> saveFileName(const FileDialogOptions&) override { return std::nullopt; }

 private:
  const QString& map_;
  QStringList& problems_;
};

// A map of the archive: where it lies and the folder that holds its "maps/".
struct ArchivedMap {
  const formats::ZipEntry* entry;
  QString name;    // as the archive holds it
  QString path;    // as the installer writes it
  qsizetype root;  // the length of the folder in front of "maps/": 0, or that of "main/"
  bool source;     // a map source (".map"), not a compiled map
};

// The names of the archive's files as the installer writes them and the game finds them, and
// its maps.
struct ArchiveFiles {
  QSet<QString> keys;
  std::vector<ArchivedMap> maps;
};

ArchiveFiles listFiles(const formats::ZipArchive& archive, std::vector<RefusedEntry>& refused) {
  ArchiveFiles files;
  for (const formats::ZipEntry& entry : archive.entries()) {
    const QString name = decodeName(entry.name);
    const InstalledName installed = installedName(entry.name);
    if (!installed.refusal.isEmpty()) {
      refused.push_back({name, installed.refusal});
      continue;
    }
    if (installed.directory) {
      continue;
    }
    const QString key = gameNameKey(installed.path);
    files.keys.insert(key);
    const bool compiled = key.endsWith(QLatin1String(".bsp"));
    if (!compiled && !key.endsWith(QLatin1String(".map"))) {
      continue;
    }
    if (key.startsWith(QLatin1String("maps/"))) {
      files.maps.push_back({&entry, name, installed.path, 0, !compiled});
    } else if (key.startsWith(QLatin1String("main/maps/"))) {
      files.maps.push_back({&entry, name, installed.path, kMainFolder.size(), !compiled});
    }
  }
  return files;
}

// The map's bytes, inflated into bytes; false, with the reason noted, when they cannot be had.
bool inflateMap(const formats::ZipArchive& archive, const ArchivedMap& map, QByteArray& bytes,
                QStringList& problems) {
  if (map.entry->size > std::uint64_t(kMaxMapSize)) {
    problems.append(map.name + readFailureReason(ReadFailure::TooLarge, kMaxMapSize));
    return false;
  }
  bytes.resize(0);
  bytes.reserve(qsizetype(map.entry->size));
  try {
    archive.readEntry(*map.entry, [&bytes](const std::uint8_t* data, std::size_t size) {
      bytes.append(reinterpret_cast<const char*>(data), qsizetype(size));
    });
  } catch (const formats::FormatError& failure) {
    problems.append(map.name + QStringLiteral(": ") + QString::fromUtf8(failure.what()));
    return false;
  }
  return true;
}

// Where a file that the map needs is found: path is below the install directory, from "main/"
// on.
FoundIn whereFound(const ArchiveFiles& files, const ArchivedMap& map, const QString& path,
                   bool stock) {
  const QString inArchive = map.path.left(map.root) + path.mid(kMainFolder.size());
  if (files.keys.contains(gameNameKey(inArchive))) {
    return FoundIn::Archive;
  }
  return stock ? FoundIn::Stock : FoundIn::Missing;
}

CheckedMap checkMap(const formats::ZipArchive& archive, const ArchiveFiles& files,
                    const ArchivedMap& map, SharedState& state, const ScanOptions& options,
                    QByteArray& bytes) {
  CheckedMap checked;
  checked.name = map.name;
  if (!inflateMap(archive, map, bytes, checked.problems)) {
    return checked;
  }
  state.MapSky.clear();
  state.MapSounds.clear();
  state.MapTextures.clear();
  MapMessages messages(map.name, checked.problems);
  if (map.source) {
    ReadMapBytes(bytes, state, messages);
  } else {
    ReadBspBytes(bytes, state, messages);
  }

  std::vector<MapFile> needed;
  if (map.source && options.bsp) {
    // The game cannot play a map source: its compiled map must come with it.
    const QString compiled = map.path.mid(map.root).chopped(4) + QLatin1String(".bsp");
    needed.push_back({QLatin1String("/main/") + compiled, MapFileKind::CompiledMap, false, false});
  }
  const std::vector<MapFile> named = MapFiles(state, options);
  needed.insert(needed.end(), named.begin(), named.end());

  QSet<QString> seen;
  for (const MapFile& file : needed) {
    const QString path = file.entry.mid(1);
    const FoundIn where = whereFound(files, map, path, file.stock);
    if (file.optional && where != FoundIn::Archive) {
      continue;  // the game does without it, and nothing says that the stock game has it
    }
    if (const QString key = gameNameKey(path); !seen.contains(key)) {
      seen.insert(key);
      checked.files.push_back({path, file.kind, where});
    }
  }
  return checked;
}

}  // namespace

ArchiveCheck CheckArchive(QIODevice& device, SharedState& state, const ScanOptions& options) {
  DeviceByteSource source(device);
  const formats::ZipArchive archive(source, 0, false);
  ArchiveCheck check;
  const ArchiveFiles files = listFiles(archive, check.refused);
  QByteArray bytes;  // one map at a time
  std::set<std::pair<FoundIn, QString>> listed;
  for (const ArchivedMap& map : files.maps) {
    check.maps.push_back(checkMap(archive, files, map, state, options, bytes));
    for (const CheckedFile& file : check.maps.back().files) {
      if (listed.insert({file.where, gameNameKey(file.path)}).second) {
        check.files.push_back({file, qsizetype(check.maps.size() - 1)});
      }
    }
  }
  return check;
}

}  // namespace ostrune
