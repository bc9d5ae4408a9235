// The scan, the command ostrune-cli scan and the table refill against their yardsticks, on
// generated corpora: each case runs our code ("<case>/ours") and the bare reader of BareReader.h
// or BareTable.h ("<case>/bare") in one run, and RatioReporter prints the ratios at the end. The
// corpora are made once, on first use, before any timed loop.
#include "ScanBench.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "BareReader.h"
#include "BareTable.h"
#include "BenchSupport.h"
#include "ScanCorpus.h"
#include "analysis/ProgressDisplay.h"
#include "analysis/ScanMaps.h"
#include "analysis/TFormUpdate.h"
#include "app/TMainForm.h"
#include "cli/ScanCommand.h"
#include "grid/TSortableGrid.h"
#include "state/SharedState.h"
#include "ui/SilentDialogs.h"

namespace ostrune::bench {
namespace {

// The corpora of one run, each made when a benchmark first needs it.
class Corpora {
 public:
  explicit Corpora(CorpusScale scale) : scale_(std::move(scale)) {}

  const MapCorpus& mixed() {
    if (!mixed_) {
      mixed_ = std::make_unique<MapCorpus>(makeMixedCorpus(scale_));
    }
    return *mixed_;
  }
  const MapCorpus& distinct(int names) {
    auto& corpus = distinct_[names];
    if (!corpus) {
      corpus = std::make_unique<MapCorpus>(makeDistinctCorpus(names));
    }
    return *corpus;
  }
  const InstallCorpus& install(int entries) {
    auto& corpus = install_[entries];
    if (!corpus) {
      corpus = std::make_unique<InstallCorpus>(makeInstallCorpus(entries));
    }
    return *corpus;
  }

 private:
  CorpusScale scale_;
  std::unique_ptr<MapCorpus> mixed_;
  std::map<int, std::unique_ptr<MapCorpus>> distinct_;
  std::map<int, std::unique_ptr<InstallCorpus>> install_;
};

std::vector<std::string> utf8(const QStringList& texts) {
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(texts.size()));
  for (const QString& text : texts) {
    out.push_back(text.toStdString());
  }
  return out;
}

// The bare reader with the corpus's stock lists, and the map names as C strings.
class BareScan {
 public:
  BareScan(const MapCorpus& corpus, const QStringList& maps)
      : scan_(bare_scan_new()), mapDir_(corpus.mapDir.toStdString()), names_(utf8(maps)) {
    const QStringList* lists[] = {&corpus.stockSkies, &corpus.stockSounds, &corpus.stockTextures};
    for (int list = 0; list < 3; ++list) {
      const QByteArray text = lists[list]->join(QLatin1Char('\n')).toUtf8();
      bare_scan_stock(scan_, list, text.constData(), static_cast<size_t>(text.size()));
    }
    for (const std::string& name : names_) {
      pointers_.push_back(name.c_str());
    }
  }
  ~BareScan() { bare_scan_free(scan_); }
  BareScan(const BareScan&) = delete;
  BareScan& operator=(const BareScan&) = delete;

  size_t run() {
    count_ = bare_scan_maps(scan_, mapDir_.c_str(), pointers_.data(), pointers_.size());
    return count_;
  }
  // The entries of the last run.
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < count_; ++i) {
      size_t length = 0;
      const char* entry = bare_scan_entry(scan_, i, &length);
      out.emplace_back(entry, length);
    }
    return out;
  }

 private:
  bare_scan* scan_;
  std::string mapDir_;
  std::vector<std::string> names_;
  std::vector<const char*> pointers_;
  size_t count_ = 0;
};

// Our scan: the package contents of the maps, as the window and ostrune-cli scan build them.
// Afterwards the answer is held against the bare reader's: the same entries, spelled alike.
void scanOurs(benchmark::State& run, const MapCorpus& corpus, const QStringList& maps) {
  SharedState state;
  state.DefaultMapDir = corpus.mapDir;
  state.StockSkies.assign(corpus.stockSkies);
  state.StockSounds.assign(corpus.stockSounds);
  state.StockTextures.assign(corpus.stockTextures);
  SilentDialogs dialogs;
  SilentProgress progress;
  for (auto _ : run) {
    ScanMaps(state, maps, {}, ScanOptions{}, dialogs, progress, {});
    benchmark::DoNotOptimize(state.PackageList.size());
  }
  const std::vector<std::string> ours = utf8(state.PackageList.items());
  BareScan bare(corpus, maps);
  bare.run();
  const std::vector<std::string> bareEntries = bare.entries();
  if (dialogs.shown != 0) {
    run.SkipWithError("a map could not be read");
  } else if (std::set<std::string>(ours.begin(), ours.end()) !=
             std::set<std::string>(bareEntries.begin(), bareEntries.end())) {
    run.SkipWithError("the package contents differ from the bare reader's");
  }
  run.counters["entries"] = static_cast<double>(ours.size());
  run.SetBytesProcessed(run.iterations() * corpus.bytes);
}

void scanBare(benchmark::State& run, const MapCorpus& corpus, const QStringList& maps) {
  BareScan bare(corpus, maps);
  size_t entries = 0;
  for (auto _ : run) {
    entries = bare.run();
    benchmark::DoNotOptimize(entries);
  }
  run.counters["entries"] = static_cast<double>(entries);
  run.SetBytesProcessed(run.iterations() * corpus.bytes);
}

// Runs a command with its standard output sent to a file (or nowhere), and returns what it
// wrote there.
template <typename Command>
QByteArray withStdoutTo(const char* path, Command command) {
  std::fflush(stdout);
  const int saved = ::dup(1);
  const int target = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(target, 1);
  ::close(target);
  command();
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  if (std::string(path) == "/dev/null") {
    return {};
  }
  QFile file(QString::fromUtf8(path));
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

std::set<QByteArray> linesOf(const QByteArray& text) {
  const QList<QByteArray> lines = text.split('\n');
  return {lines.begin(), lines.end()};
}

// The whole command, in this process, against the bare command; afterwards the two outputs are
// held against each other (as sets of lines: the bare reader orders by bytes, we by collation).
void commandOurs(benchmark::State& run, const MapCorpus& corpus, const QStringList& maps,
                 const QString& name) {
  const CommandFiles files = commandFiles(corpus, maps, name);
  const QStringList arguments = {QStringLiteral("--appdir"), files.appDir,
                                 QStringLiteral("--map-list"), files.mapList};
  SilentDialogs dialogs;
  int status = 0;
  for (auto _ : run) {
    withStdoutTo("/dev/null", [&] { status = cli::runScan(arguments, dialogs); });
  }
  const std::string outFile = QDir(files.appDir).filePath(QStringLiteral("out.txt")).toStdString();
  const QByteArray ours =
      withStdoutTo(outFile.c_str(), [&] { status = cli::runScan(arguments, dialogs); });
  bare_scan* bare = bare_scan_new();
  const QByteArray theirs = withStdoutTo(outFile.c_str(), [&] {
    bare_scan_command(bare, files.appDir.toUtf8().constData(), files.mapList.toUtf8().constData(),
                      corpus.mapDir.toUtf8().constData(), 1);
  });
  bare_scan_free(bare);
  if (status != 0 || dialogs.shown != 0) {
    run.SkipWithError("the command failed");
  } else if (linesOf(ours) != linesOf(theirs)) {
    run.SkipWithError("the command's output differs from the bare reader's");
  }
  run.SetBytesProcessed(run.iterations() * corpus.bytes);
}

void commandBare(benchmark::State& run, const MapCorpus& corpus, const QStringList& maps,
                 const QString& name) {
  const CommandFiles files = commandFiles(corpus, maps, name);
  const QByteArray appDir = files.appDir.toUtf8();
  const QByteArray mapList = files.mapList.toUtf8();
  const QByteArray mapDir = corpus.mapDir.toUtf8();
  const int nowhere = ::open("/dev/null", O_WRONLY);
  for (auto _ : run) {
    bare_scan* bare = bare_scan_new();
    benchmark::DoNotOptimize(bare_scan_command(bare, appDir.constData(), mapList.constData(),
                                               mapDir.constData(), nowhere));
    bare_scan_free(bare);
  }
  ::close(nowhere);
  run.SetBytesProcessed(run.iterations() * corpus.bytes);
}

// The main window's table refill with its progress window, as after every rebuild.
void refillOurs(benchmark::State& run, const InstallCorpus& corpus) {
  SilentDialogs dialogs;
  TMainForm form(dialogs);
  form.InitContentsTable();
  TFormUpdate formUpdate;
  form.setFormUpdate(&formUpdate);
  SharedState& state = form.state();
  state.GameInstallDir = corpus.installDir;
  for (const QString& entry : corpus.entries) {
    state.PackageList.add(entry);
  }
  for (auto _ : run) {
    form.UpdateCustomList();
  }
  int existing = 0;
  for (int row = 1; row < form.SortGridFiles->rowCount(); ++row) {
    existing += form.SortGridFiles->cell(3, row) == QLatin1String("Yes") ? 1 : 0;
  }
  if (existing != (corpus.entries.size() + 1) / 2) {
    run.SkipWithError("the table does not find every file that exists");
  }
  run.counters["rows"] = form.SortGridFiles->rowCount() - 1;
}

void refillBare(benchmark::State& run, const InstallCorpus& corpus) {
  const std::string installDir = corpus.installDir.toStdString();
  const std::vector<std::string> entries = utf8(corpus.entries);
  for (auto _ : run) {
    benchmark::DoNotOptimize(bare::contentsTable(installDir, entries).size());
  }
}

template <typename Function>
void add(const std::string& name, Function function) {
  benchmark::RegisterBenchmark(name.c_str(), function)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

}  // namespace

void registerScanBenchmarks(const CorpusScale& scale) {
  auto corpora = std::make_shared<Corpora>(scale);
  const auto mapsOf = [corpora](const char* kind) {
    const MapCorpus& corpus = corpora->mixed();
    return kind == std::string("bsp")   ? corpus.bspMaps
           : kind == std::string("map") ? corpus.mapMaps
                                        : corpus.bspMaps + corpus.mapMaps;
  };
  for (const char* kind : {"bsp", "map", "mixed"}) {
    add(std::string("scan.") + kind + "/ours", [corpora, mapsOf, kind](benchmark::State& run) {
      scanOurs(run, corpora->mixed(), mapsOf(kind));
    });
    add(std::string("scan.") + kind + "/bare", [corpora, mapsOf, kind](benchmark::State& run) {
      scanBare(run, corpora->mixed(), mapsOf(kind));
    });
  }
  add("command.mixed/ours", [corpora, mapsOf](benchmark::State& run) {
    commandOurs(run, corpora->mixed(), mapsOf("mixed"), QStringLiteral("mixed"));
  });
  add("command.mixed/bare", [corpora, mapsOf](benchmark::State& run) {
    commandBare(run, corpora->mixed(), mapsOf("mixed"), QStringLiteral("mixed"));
  });
  for (const int names : scale.distinctNames) {
    const std::string name = "growth." + std::to_string(names);
    add(name + "/ours", [corpora, names](benchmark::State& run) {
      const MapCorpus& corpus = corpora->distinct(names);
      scanOurs(run, corpus, corpus.bspMaps);
    });
    add(name + "/bare", [corpora, names](benchmark::State& run) {
      const MapCorpus& corpus = corpora->distinct(names);
      scanBare(run, corpus, corpus.bspMaps);
    });
    const std::string command = "command." + std::to_string(names);
    add(command + "/ours", [corpora, names](benchmark::State& run) {
      const MapCorpus& corpus = corpora->distinct(names);
      commandOurs(run, corpus, corpus.bspMaps, QString::number(names));
    });
    add(command + "/bare", [corpora, names](benchmark::State& run) {
      const MapCorpus& corpus = corpora->distinct(names);
      commandBare(run, corpus, corpus.bspMaps, QString::number(names));
    });
  }
  for (const int entries : scale.refillEntries) {
    const std::string name = "refill." + std::to_string(entries);
    add(name + "/ours",
        [corpora, entries](benchmark::State& run) { refillOurs(run, corpora->install(entries)); });
    add(name + "/bare",
        [corpora, entries](benchmark::State& run) { refillBare(run, corpora->install(entries)); });
  }
}

}  // namespace ostrune::bench
