// Speed of the map analysis: one big compiled map, a scan of a hundred of them, and a refill of
// the contents table with ten thousand entries and their existence checks.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "analysis/ProgressDisplay.h"
#include "analysis/ReadBspFile.h"
#include "analysis/ScanMaps.h"
#include "analysis/SharedState.h"
#include "app/TMainForm.h"
#include "platform/SilentDialogs.h"

namespace ostrune::bench {
namespace {

// A stock texture list of a realistic size.
QStringList stockTextures() {
  QStringList names;
  // The 3000 names spread over 30 folders of a hundred: 0 gives stock0/t0.tga and 2999 gives
  // stock29/t2999.tga.
  for (int i = 0; i < 3000; ++i) {
    names.append(QStringLiteral("stock%1/t%2.tga").arg(i / 100).arg(i));
  }
  return names;
}

// The map file is written once before the timed loop, and the same state and dialogs serve each
// pass, so the passes measure a repeated reading into a state that was already filled.
void BM_ReadBspFile(benchmark::State& run) {
  QTemporaryDir dir;
  const QString file = dir.filePath("big.bsp");
  writeFile(file, bigBspMap(1));
  SharedState state;
  SilentDialogs dialogs;
  for (auto _ : run) {
    ReadBspFile(file, state, dialogs);
    benchmark::DoNotOptimize(state.MapTextures.size());
  }
  // Guards the timing: a run that raised a dialog or ended with other than 400 textures is
  // reported as an error, not as a speed.
  if (dialogs.shown != 0 || state.MapTextures.size() != 400) {
    run.SkipWithError("unexpected reading");
  }
  run.SetBytesProcessed(run.iterations() * QFileInfo(file).size());
}
BENCHMARK(BM_ReadBspFile)->Unit(benchmark::kMillisecond);

void BM_ScanMaps100(benchmark::State& run) {
  QTemporaryDir dir;
  SharedState state;
  state.DefaultMapDir = dir.filePath("maps");
  QStringList maps;
  for (int i = 0; i < 100; ++i) {
    // The number is padded to three digits, so 7 gives city007.bsp.
    const QString name = QStringLiteral("city%1.bsp").arg(i, 3, 10, QLatin1Char('0'));
    writeFile(QDir(state.DefaultMapDir).filePath(name), bigBspMap(i));
    maps.append(name);
  }
  state.StockTextures.assign(stockTextures());
  state.StockSounds.assign({"world/amb1.wav", "world/amb2.wav"});
  state.StockSkies.assign({"night0"});
  SilentDialogs dialogs;
  SilentProgress progress;
  for (auto _ : run) {
    ScanMaps(state, maps, {"/main/maps/Readme_<MAP>.txt"}, ScanOptions{}, dialogs, progress, {});
    benchmark::DoNotOptimize(state.PackageList.size());
  }
  // Reports the size of the package list after the last pass, so that a change in the result shows
  // up next to the time.
  run.counters["entries"] = static_cast<double>(state.PackageList.size());
}
BENCHMARK(BM_ScanMaps100)->Unit(benchmark::kMillisecond);

void BM_UpdateCustomList10000(benchmark::State& run) {
  QTemporaryDir dir;
  SilentDialogs dialogs;
  TMainForm form(dialogs);
  form.InitContentsTable();
  SharedState& state = form.state();
  state.GameInstallDir = dir.filePath("Kingpin");
  for (int i = 0; i < 10000; ++i) {
    const QString entry = QStringLiteral("/main/textures/set%1/wall%2.tga").arg(i / 500).arg(i);
    // Twenty folders of 500 names: 9999 gives /main/textures/set19/wall9999.tga. The leading slash
    // lets the entry be put straight after the install folder below.
    state.PackageList.add(entry);
    if (i % 2 == 0) {  // half of them exist
      writeFile(state.GameInstallDir + entry, "x");
    }
  }
  // The form, the entries and the 5000 files are ready by now, so only the refill is timed.
  for (auto _ : run) {
    form.UpdateCustomList();
  }
}
BENCHMARK(BM_UpdateCustomList10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ostrune::bench
