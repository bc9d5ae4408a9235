#include "analysis/ScanMaps.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "analysis/IncludeRules.h"
#include "analysis/MapInput.h"
#include "analysis/MapNameList.h"
#include "analysis/ProgressDisplay.h"
#include "analysis/ReadBspFile.h"
#include "analysis/ReadMapFile.h"
#include "base/ByteStringSet.h"
#include "base/TextCollation.h"
#include "files/NativePath.h"
#include "files/RegularFile.h"
#include "state/SharedState.h"
#include "ui/Dialogs.h"

namespace ostrune {

const char* const kSkySuffixes[7] = {"bk.tga", "dn.tga", "ft.tga",     "lf.tga",
                                     "rt.tga", "up.tga", "winrefl.tga"};

namespace {

// Whether a map of the map list was found, and opened.
enum class MapFound {
  Opened,
  Missing,     // no file of that name, or no regular file
  Unreadable,  // a regular file that cannot be opened (no permission, ...)
};

// Opens the map file fullName as the game finds it, without regard to letter case, once for
// both: the name as it stands first, as nearly every map is spelled, so that finding a map costs
// no more than opening it; the spelling on disk only when no file has that name. file becomes
// the path opened (or found).
MapFound openMapFile(RegularFileDevice& mapFile, const QString& fullName,
                     CaseInsensitivePaths& paths, QString& file) {
  file = fullName;
  ReadFailure failure = mapFile.open(fullName);
  if (failure != ReadFailure::CannotOpen) {
    return failure == ReadFailure::None ? MapFound::Opened : MapFound::Missing;
  }
  file = paths.resolve(fullName);
  if (file.isEmpty()) {
    return MapFound::Missing;
  }
  if (file != fullName) {
    failure = mapFile.open(file);
    if (failure != ReadFailure::CannotOpen) {
      return failure == ReadFailure::None ? MapFound::Opened : MapFound::Missing;
    }
  }
  return QFileInfo(file).isFile() ? MapFound::Unreadable : MapFound::Missing;
}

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

// Whether a sound's name (a QStringView, or a QLatin1StringView of ASCII bytes) holds ".wav" in
// any letter case. No character beyond ASCII folds to one of these four, so they are compared as
// ASCII.
template <typename Name>
bool holdsWavExtension(Name name) {
  const auto lower = [](auto c) { return static_cast<char16_t>(c.unicode() | 0x20); };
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

// The folders of a map's sky images, textures and sounds, as package entries begin.
constexpr QLatin1StringView kSkyFolder{"/main/env/"};
constexpr QLatin1StringView kTextureFolder{"/main/textures/"};
constexpr QLatin1StringView kSoundFolder{"/main/sound/"};
// Where the optional reflection image stands among the sky's suffixes.
constexpr size_t kReflectionImage = 6;

QString skyImageEntry(const QString& sky, const char* suffix) {
  return kSkyFolder + sky + QLatin1String(suffix);
}

// A sound's file name below the sounds' folder: the name as the map gives it, with ".wav"
// added unless it holds that anywhere.
QString soundFileName(const QString& sound) {
  return holdsWavExtension(sound) ? sound : sound + QLatin1String(".wav");
}

void addMapSky(PackageAdder& package, const QString& map, const SharedState& state,
               const ScanOptions& options) {
  if (!state.MapSky.isEmpty() && !state.StockSkies.contains(state.MapSky) && options.sky) {
    for (const char* suffix : kSkySuffixes) {
      package.add(skyImageEntry(state.MapSky, suffix), map);
    }
  }
}

// The sounds of state.MapSounds into the package, in the list's order.
void addListedSounds(PackageAdder& package, const QString& map, const SharedState& state) {
  const QLatin1StringView folder = kSoundFolder;
  state.MapSounds.forEachInOrder([&](const QString& sound) {
    const QLatin1StringView suffix(holdsWavExtension(sound) ? "" : ".wav");
    if (std::all_of(sound.begin(), sound.end(), [](QChar c) { return c.unicode() < 0x80; })) {
      package.addAsciiUnlessStock(folder, sound, suffix, state.StockSounds, map);
      return;
    }
    const QString name = soundFileName(sound);
    if (!state.StockSounds.contains(name)) {
      package.add(folder + name, map);
    }
  });
}

// A map's sounds into the package once the map is read, as they would come from the sorted
// per-map list (MapSounds), without that list where every name has a fast key (TextCollation):
// names equal to one met before in the map are dropped, the spelling met first staying; and of
// the rest, which in the list's order only tell the package apart where a name without ".wav"
// and one with it give the same entry, those without ".wav" go first, since such a name, a
// shorter one that the other begins, sorts before it. The first name without a fast key sends
// the map's names to MapSounds instead, in the order they came, and the map's sounds then come
// from there.
class PackageSounds : public MapNameSink {
 public:
  PackageSounds(PackageAdder& package, SharedState& state)
      : package_(package), state_(state), collation_(Qt::CaseInsensitive) {}

  void startMap() {
    keys_.clear();
    names_.resize(0);
    spans_.clear();
    listed_ = !collation_.hasFastKeys();
  }

  void addAscii(QByteArrayView name) override {
    const QLatin1StringView text(name);
    if (!listed_ && collation_.fastKey(text, probe_)) {
      bool added = false;
      keys_.insert(probe_, added);
      if (added) {
        spans_.push_back(Span{names_.size(), name.size(), holdsWavExtension(text)});
        names_.append(name);
      }
      return;
    }
    list();
    state_.MapSounds.add(text);
  }
  void addText(const QString& name) override {
    list();
    state_.MapSounds.add(name);
  }

  // After the map is read.
  void finishMap(const QString& map) {
    if (listed_) {
      addListedSounds(package_, map, state_);
      return;
    }
    for (const bool wav : {false, true}) {
      for (const Span& span : spans_) {
        if (span.wav == wav) {
          package_.addAsciiUnlessStock(kSoundFolder, nameOf(span),
                                       QLatin1StringView(wav ? "" : ".wav"), state_.StockSounds,
                                       map);
        }
      }
    }
  }

 private:
  struct Span {
    qsizetype at;
    qsizetype length;
    bool wav;  // whether the name holds ".wav"
  };

  QLatin1StringView nameOf(const Span& span) const {
    return QLatin1StringView(names_.constData() + span.at, span.length);
  }
  // Moves the names met so far to MapSounds, which takes every further one.
  void list() {
    if (listed_) {
      return;
    }
    listed_ = true;
    for (const Span& span : spans_) {
      state_.MapSounds.add(nameOf(span));
    }
  }

  PackageAdder& package_;
  SharedState& state_;
  TextCollation collation_;
  QByteArray probe_;
  ByteStringSet keys_;  // the fast keys of the names met in the map
  QByteArray names_;    // their bytes, back to back, in the order met
  std::vector<Span> spans_;
  bool listed_ = false;  // whether the map's names go to MapSounds
};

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
    package_.addAsciiUnlessStock(kTextureFolder, QLatin1StringView(name), kSuffix, stock_, *map_);
  }
  void addText(const QString& name) override {
    const QString texture = name + kSuffix;
    if (!stock_.contains(texture)) {
      package_.add(kTextureFolder + texture, *map_);
    }
  }

 private:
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
  PackageSounds sounds(package, state);
  MapReading reading;
  RegularFileDevice mapFile;
  // Without textures or sounds wanted, the reader gathers them into MapTextures or MapSounds,
  // where they stay.
  reading.textures = options.textures ? &textures : nullptr;
  reading.sounds = options.sounds ? &sounds : nullptr;
  for (qsizetype i = 0; i < mapList.size(); ++i) {
    const QString& entry = mapList.at(i);
    progress.step(entry, static_cast<int>(i + 1));

    const QString fullName = joinNative(state.DefaultMapDir, entry);
    const QString extension = extractFileExt(fullName);
    QString base = entry;
    if (const qsizetype dot = entry.lastIndexOf(QLatin1Char('.')); dot >= 0) {
      base.remove(dot, extension.size());
    }
    QString file;
    const MapFound found = openMapFile(mapFile, fullName, paths, file);
    if (found == MapFound::Missing) {
      missingText += entry + QLatin1Char(' ');
      missing.append(i);
      missingNames.append(entry);
      continue;
    }

    addMapEntries(package, entry, base, options);
    state.MapSky.clear();
    state.MapSounds.clear();
    state.MapTextures.clear();
    textures.startMap(entry);
    sounds.startMap();
    const bool bsp = extension.compare(QLatin1String(".bsp"), Qt::CaseInsensitive) == 0;
    const bool source = extension.compare(QLatin1String(".map"), Qt::CaseInsensitive) == 0;
    if ((bsp || source) && found == MapFound::Unreadable) {
      dialogs.error(fileIoErrorText());
    } else if (bsp) {
      ReadBspFile(mapFile, state, dialogs, reading);
    } else if (source) {
      ReadMapFile(mapFile, file, state, dialogs, reading);
    }
    mapFile.close();
    addMapSky(package, entry, state, options);
    if (options.sounds) {
      sounds.finishMap(entry);
    }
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

std::vector<MapFile> MapFiles(const SharedState& state, const ScanOptions& options) {
  std::vector<MapFile> files;
  if (options.sky && !state.MapSky.isEmpty()) {
    const bool stock = state.StockSkies.contains(state.MapSky);
    for (size_t i = 0; i < std::size(kSkySuffixes); ++i) {
      files.push_back({skyImageEntry(state.MapSky, kSkySuffixes[i]), MapFileKind::Sky, stock,
                       i == kReflectionImage});
    }
  }
  if (options.textures) {
    state.MapTextures.forEachInOrder([&](const QString& texture) {
      files.push_back({kTextureFolder + texture, MapFileKind::Texture,
                       state.StockTextures.contains(texture), false});
    });
  }
  if (options.sounds) {
    state.MapSounds.forEachInOrder([&](const QString& sound) {
      const QString name = soundFileName(sound);
      files.push_back(
          {kSoundFolder + name, MapFileKind::Sound, state.StockSounds.contains(name), false});
    });
  }
  return files;
}

}  // namespace ostrune
