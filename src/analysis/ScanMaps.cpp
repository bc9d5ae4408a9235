#include "analysis/ScanMaps.h"

#include <QFileInfo>

#include "analysis/IncludeRules.h"
#include "analysis/ProgressDisplay.h"
#include "analysis/ReadBspFile.h"
#include "analysis/ReadMapFile.h"
#include "analysis/SharedState.h"
#include "platform/Dialogs.h"
#include "platform/NativePath.h"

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

void addMapEntries(SharedState& state, const QString& base, const ScanOptions& options) {
  if (options.bsp) {
    state.PackageList.add(QStringLiteral("/main/maps/") + base + QStringLiteral(".bsp"));
  }
  if (options.map) {
    state.PackageList.add(QStringLiteral("/main/maps/") + base + QStringLiteral(".map"));
  }
  if (options.fileId) {
    state.PackageList.add(QStringLiteral("/main/txt/") + base + QStringLiteral(".txt"));
  }
}

void addMapFindings(SharedState& state, const ScanOptions& options) {
  if (!state.MapSky.isEmpty() && !state.StockSkies.contains(state.MapSky) && options.sky) {
    for (const char* suffix : kSkySuffixes) {
      state.PackageList.add(QStringLiteral("/main/env/") + state.MapSky + QLatin1String(suffix));
    }
  }
  for (const QString& texture : state.MapTextures) {
    if (!state.StockTextures.contains(texture) && options.textures) {
      state.PackageList.add(QStringLiteral("/main/textures/") + texture);
    }
  }
  for (const QString& sound : state.MapSounds) {
    const QString name = sound.contains(QLatin1String(".wav"), Qt::CaseInsensitive)
                             ? sound
                             : sound + QStringLiteral(".wav");
    if (!state.StockSounds.contains(name) && options.sounds) {
      state.PackageList.add(QStringLiteral("/main/sound/") + name);
    }
  }
}

}  // namespace

QStringList ScanMaps(SharedState& state, const QStringList& mapList, const QStringList& includeList,
                     const ScanOptions& options, Dialogs& dialogs, ProgressDisplay& progress,
                     const std::function<void(const QList<qsizetype>& missing)>& removeMissing) {
  state.PackageList.clear();
  progress.begin(QStringLiteral("Scanning Map Files"), QStringLiteral("Scanning file:"),
                 static_cast<int>(mapList.size()));
  ProgressScope progressScope(progress);

  QString missingText;
  QList<qsizetype> missing;
  QStringList missingNames;
  CaseInsensitivePaths paths;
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

    addMapEntries(state, base, options);
    state.MapSky.clear();
    state.MapSounds.clear();
    state.MapTextures.clear();
    if (extension.compare(QLatin1String(".bsp"), Qt::CaseInsensitive) == 0) {
      ReadBspFile(file, state, dialogs);
    } else if (extension.compare(QLatin1String(".map"), Qt::CaseInsensitive) == 0) {
      ReadMapFile(file, state, dialogs);
    }
    addMapFindings(state, options);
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

  ApplyIncludeEntries(includeList, RuleMode::Add, remaining, state.PackageList);
  return missingNames;
}

}  // namespace ostrune
