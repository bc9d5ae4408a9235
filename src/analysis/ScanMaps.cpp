#include "analysis/ScanMaps.h"

#include <QFileInfo>
#include <algorithm>

#include "analysis/IncludeRules.h"
#include "analysis/MapNameList.h"
#include "analysis/ProgressDisplay.h"
#include "analysis/ReadBspFile.h"
#include "analysis/ReadMapFile.h"
#include "analysis/SharedState.h"
#include "files/NativePath.h"
#include "ui/Dialogs.h"

namespace ostrune {

const char* const kSkySuffixes[7] = {"bk.tga", "dn.tga", "ft.tga",     "lf.tga",
                                     "rt.tga", "up.tga", "winrefl.tga"};

namespace {

// Hides the progress window however the scan ends.
class ProgressScope {
 public:
  explicit ProgressScope(ProgressDisplay& progress) : progress_(progress) {}
  ~ProgressScope() { close(); }
  void close() {
    if (open_) {
      open_ = false;
      progress_.end();
    }
  }

 private:
  ProgressDisplay& progress_;
  bool open_ = true;
};

char asciiByte(char c) {
  return c;
}
char asciiByte(QChar c) {
  return static_cast<char>(c.unicode());
}

// Adds entries to PackageList, noting what brought each one in when the caller asks for that.
class PackageAdder {
 public:
  PackageAdder(SortedList& packageList, PackageOrigins* origins)
      : packageList_(packageList), origins_(origins) {}

  void add(const QString& entry, const QString& origin) {
    if (packageList_.add(entry)) {
      noteAdded(entry, origin);
    }
  }
  // The same for a Latin-1 entry, made a QString only when it is added.
  void add(QLatin1StringView entry, const QString& origin) {
    if (origins_ != nullptr) {
      add(QString(entry), origin);
    } else {
      packageList_.add(entry);
    }
  }
  // For an entry that is already in the list because it was added just now.
  void noteAdded(const QString& entry, const QString& origin) {
    if (origins_ != nullptr) {
      origins_->insert(entry, origin);
    }
  }

  // Adds folder + name + suffix unless stock names name + suffix, for a name of ASCII
  // characters alone (bytes, or a QString that holds nothing else): the entry is made and looked
  // up as Latin-1 bytes, a QString only when the package takes it.
  template <typename Name>
  void addAsciiUnlessStock(QLatin1StringView folder, const Name& name, QLatin1StringView suffix,
                           const PlainList& stock, const QString& origin) {
    entry_.resize(folder.size() + name.size() + suffix.size());
    char* out = std::copy(folder.begin(), folder.end(), entry_.data());
    for (const auto c : name) {
      *out++ = asciiByte(c);
    }
    std::copy(suffix.begin(), suffix.end(), out);
    const QLatin1StringView entry(entry_.constData(), entry_.size());
    if (!stock.contains(entry.sliced(folder.size()))) {
      add(entry, origin);
    }
  }

 private:
  SortedList& packageList_;
  PackageOrigins* origins_;
  QByteArray entry_;  // the entry being looked up
};

// Whether a sound's name holds ".wav" in any letter case. No character beyond ASCII folds to
// one of these four, so they are compared as ASCII.
bool holdsWavExtension(QStringView name) {
  const auto lower = [](QChar c) { return static_cast<char16_t>(c.unicode() | 0x20); };
  for (qsizetype i = 0; i + 4 <= name.size(); ++i) {
    if (name[i] == u'.' && lower(name[i + 1]) == u'w' && lower(name[i + 2]) == u'a' &&
        lower(name[i + 3]) == u'v') {
      return true;
    }
  }
  return false;
}

void addMapEntries(PackageAdder& package, const QString& map, const QString& base,
                   const ScanOptions& options) {
  if (options.bsp) {
    package.add(QStringLiteral("/main/maps/") + base + QStringLiteral(".bsp"), map);
  }
  if (options.map) {
    package.add(QStringLiteral("/main/maps/") + base + QStringLiteral(".map"), map);
  }
  if (options.fileId) {
    package.add(QStringLiteral("/main/txt/") + base + QStringLiteral(".txt"), map);
  }
}

void addMapFindings(PackageAdder& package, const QString& map, const SharedState& state,
                    const ScanOptions& options) {
  if (!state.MapSky.isEmpty() && !state.StockSkies.contains(state.MapSky) && options.sky) {
    for (const char* suffix : kSkySuffixes) {
      package.add(QStringLiteral("/main/env/") + state.MapSky + QLatin1String(suffix), map);
    }
  }
  if (!options.sounds) {
    return;
  }
  const QLatin1StringView folder("/main/sound/");
  state.MapSounds.forEachInOrder([&](const QString& sound) {
    const QLatin1StringView suffix(holdsWavExtension(sound) ? "" : ".wav");
    if (std::all_of(sound.begin(), sound.end(), [](QChar c) { return c.unicode() < 0x80; })) {
      package.addAsciiUnlessStock(folder, sound, suffix, state.StockSounds, map);
      return;
    }
    const QString name = sound + suffix;
    if (!state.StockSounds.contains(name)) {
      package.add(folder + name, map);
    }
  });
}

// A map's textures straight into the package, as the reader meets them: each texture that the
// stock list does not name becomes an entry with the textures' folder in front. They are told
// apart as the package's entries are, and no entry of another folder can equal one of them, so
// the package holds what it would hold had they been gathered first and added after the map's
// other findings. A name of ASCII characters is looked up and added as bytes: the entry's text
// is made only when the package takes it.
class PackageTextures : public MapNameSink {
 public:
  PackageTextures(PackageAdder& package, const PlainList& stock)
      : package_(package), stock_(stock) {}
  void startMap(const QString& map) { map_ = &map; }

  void addAscii(QByteArrayView name) override {
    package_.addAsciiUnlessStock(kFolder, QLatin1StringView(name), kSuffix, stock_, *map_);
  }
  void addText(const QString& name) override {
    const QString texture = name + kSuffix;
    if (!stock_.contains(texture)) {
      package_.add(kFolder + texture, *map_);
    }
  }

 private:
  static constexpr QLatin1StringView kFolder{"/main/textures/"};
  static constexpr QLatin1StringView kSuffix{".tga"};

  PackageAdder& package_;
  const PlainList& stock_;
  const QString* map_ = nullptr;
};

}  // namespace

QStringList ScanMaps(SharedState& state, const QStringList& mapList, const QStringList& includeList,
                     const ScanOptions& options, Dialogs& dialogs, ProgressDisplay& progress,
                     const std::function<void(const QList<qsizetype>& missing)>& removeMissing,
                     PackageOrigins* origins) {
  state.PackageList.clear();
  if (origins != nullptr) {
    origins->clear();
  }
  PackageAdder package(state.PackageList, origins);
  progress.begin(QStringLiteral("Scanning Map Files"), QStringLiteral("Scanning file:"),
                 static_cast<int>(mapList.size()));
  ProgressScope progressScope(progress);

  QString missingText;
  QList<qsizetype> missing;
  QStringList missingNames;
  CaseInsensitivePaths paths;
  PackageTextures textures(package, state.StockTextures);
  for (qsizetype i = 0; i < mapList.size(); ++i) {
    const QString& entry = mapList.at(i);
    progress.step(entry, static_cast<int>(i + 1));

    const QString fullName = joinNative(state.DefaultMapDir, entry);
    const QString extension = extractFileExt(fullName);
    QString base = entry;
    if (const qsizetype dot = entry.lastIndexOf(QLatin1Char('.')); dot >= 0) {
      base.remove(dot, extension.size());
    }
    // Map names are found as the game finds them, without regard to letter case.
    const QString file = paths.resolve(fullName);
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
      missingText += entry + QLatin1Char(' ');
      missing.append(i);
      missingNames.append(entry);
      continue;
    }

    addMapEntries(package, entry, base, options);
    state.MapSky.clear();
    state.MapSounds.clear();
    state.MapTextures.clear();
    // Without textures wanted, the reader gathers them into MapTextures, where they stay.
    textures.startMap(entry);
    if (extension.compare(QLatin1String(".bsp"), Qt::CaseInsensitive) == 0) {
      options.textures ? ReadBspFile(file, state, dialogs, textures)
                       : ReadBspFile(file, state, dialogs);
    } else if (extension.compare(QLatin1String(".map"), Qt::CaseInsensitive) == 0) {
      options.textures ? ReadMapFile(file, state, dialogs, textures)
                       : ReadMapFile(file, state, dialogs);
    }
    addMapFindings(package, entry, state, options);
  }
  progressScope.close();

  QStringList remaining = mapList;
  if (!missingText.isEmpty()) {
    dialogs.information(missingText +
                        QStringLiteral(" not found and will be removed from map list."));
    for (auto it = missing.crbegin(); it != missing.crend(); ++it) {
      remaining.removeAt(*it);
    }
    if (removeMissing) {
      removeMissing(missing);
    }
  }

  ApplyIncludeEntries(includeList, RuleMode::Add, remaining, state.PackageList,
                      [&](const QString& entry, const QString& includeEntry) {
                        package.noteAdded(entry, includeEntry);
                      });
  return missingNames;
}

}  // namespace ostrune
