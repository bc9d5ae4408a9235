// Where Ostrune waited longest, each case against the least work that gives its answer, in one
// run, on every core, then held to two cores and to one:
//
// - pack: ostrune-cli pack of 20,000 small files against the limit (every file compressed by
//   libdeflate at level 10, the level pack uses, on every core it is given, in a process of its
//   own, nothing written: ostrune_pack_bench --limit);
// - first paint: the window, ostrune, against the least Qt Widgets window of its size
//   (ostrune_minimal_window), both on one Xvfb of the benchmark's own, each timed from the start
//   of its process until the first pixel of the screen that is not black;
// - scan: ostrune-cli scan of 400 maps built on the real maps of tests/fixtures (the mixed corpus
//   of ostrune_bench) against the same work in plain C (BareReader.c), each a process of its own
//   (this program with --bare-scan).
//
// Ours and the yardstick take turns, so that a change of the machine's load falls on both; the
// table gives the median times, their ratio, the target ratio, and the peak memory of each (the
// highest of the runs). The held runs hold the programs to the first processors this process may
// use; the X server and this program's own watch of the screen are not held.
//
//   ostrune_speed_bench [--trees DIR] [--runs N] [--window-runs N] [--only pack,window,scan]
//                       [--cores 0,2,1]
//   ostrune_speed_bench --bare-scan APPDIR MAPLIST MAPDIR
//
// --cores lists the core counts to measure at, 0 for every core. The trees and the corpus are
// made once in DIR (by default under the system's temporary folder) and reused by later runs.
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BareReader.h"
#include "ChildProcess.h"
#include "FirstPaint.h"
#include "PackTrees.h"
#include "ScanCorpus.h"

namespace {

using namespace ostrune::bench;

// One case: how to run ours and the yardstick once each at a core count, and what to call it.
struct Case {
  std::string name;
  std::string unit;  // "s" or "ms"
  double target;     // the ratio ours must stay within
  std::function<Measured(int cores)> ours;
  std::function<Measured(int cores)> yardstick;
  std::function<std::string()> note;  // printed under the table after the runs, when set
};

struct Figures {
  double ours = 0;
  double yardstick = 0;
  double oursPeak = 0;
  double yardstickPeak = 0;
  double ratio() const { return ours / yardstick; }
};

Figures runCase(const Case& which, int cores, int runs) {
  std::vector<double> ours;
  std::vector<double> yardstick;
  Figures figures;
  for (int run = 0; run < runs; ++run) {
    const Measured a = which.ours(cores);
    const Measured b = which.yardstick(cores);
    ours.push_back(a.seconds);
    yardstick.push_back(b.seconds);
    figures.oursPeak = std::max(figures.oursPeak, a.peakMb);
    figures.yardstickPeak = std::max(figures.yardstickPeak, b.peakMb);
  }
  figures.ours = median(ours);
  figures.yardstick = median(yardstick);
  return figures;
}

std::string coresName(int cores, int usable) {
  if (cores == 0) {
    return "every core (" + std::to_string(usable) + ")";
  }
  return std::to_string(cores) + (cores == 1 ? " core" : " cores");
}

// ---- pack: 20,000 small files --------------------------------------------------------------

Case packCase(const QString& bin, const QString& trees, const QString& out) {
  const QString tree = trees + QStringLiteral("/small");
  const TreeSummary summary = ensureTree(PackTree::Small, tree);
  const QString app = writePackSettings(out + QStringLiteral("/small-app"), tree);
  const std::string archive = (out + QStringLiteral("/small.zip")).toStdString();
  const std::vector<std::string> pack = {(bin + QStringLiteral("/ostrune-cli")).toStdString(),
                                         "pack",
                                         "--appdir",
                                         app.toStdString(),
                                         "--include-list",
                                         (app + QStringLiteral("/tree.kil")).toStdString(),
                                         "--quiet",
                                         "--out",
                                         archive};
  // The limit at the level pack uses, with the engine's pieces of 1 MiB.
  const std::vector<std::string> limit = {
      (bin + QStringLiteral("/ostrune_pack_bench")).toStdString(),
      "--limit",
      (tree + QStringLiteral("/main")).toStdString(),
      "--level",
      "10",
      "--piece-size",
      std::to_string(1u << 20)};
  const std::string folder = tree.toStdString();
  Case c;
  c.name = "pack: " + std::to_string(summary.files) + " small files";
  c.unit = "s";
  c.target = 1.3;
  c.ours = [=](int cores) {
    std::remove(archive.c_str());
    return measure({pack, folder, cores, {}});
  };
  c.yardstick = [=](int cores) { return measure({limit, folder, cores, {}}); };
  return c;
}

// ---- first paint ---------------------------------------------------------------------------

Case windowCase(const QString& bin, const QString& out, std::shared_ptr<VirtualScreen> screen) {
  // The window starts on a sample installation with its settings and stock lists in the
  // working folder, as a portable copy does; every run has a private runtime and home folder.
  const QString work = out + QStringLiteral("/window");
  const QString runtime = work + QStringLiteral("/runtime");
  // Each run finds the runtime folder empty, as a start after a clean end does: the marker of
  // the single instance that the ended run leaves is taken away.
  const auto emptyRuntime = [runtime] {
    QDir(runtime).removeRecursively();
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  };
  emptyRuntime();
  const std::string cli = (bin + QStringLiteral("/ostrune-cli")).toStdString();
  const std::string sample = (work + QStringLiteral("/sample")).toStdString();
  measure({{cli, "sample-install", sample}, {}, 0, {}});
  QFile ini(work + QStringLiteral("/ostrn.ini"));
  if (!ini.open(QIODevice::WriteOnly)) {
    qFatal("cannot write %s", qPrintable(ini.fileName()));
  }
  const QByteArray sampleDir = QByteArray::fromStdString(sample);
  ini.write("[Path]\r\nGameInstallDir=" + sampleDir + "\r\nDefaultMapDir=" + sampleDir +
            "/main/maps\r\nDefaultOutputDir=" + work.toUtf8() + "\r\n");
  ini.close();
  for (const char* list : {"skys.txt", "sounds.txt", "textures.txt"}) {
    QFile::copy(bin + QLatin1Char('/') + QLatin1String(list),
                work + QLatin1Char('/') + QLatin1String(list));
  }
  const std::map<std::string, std::string> environment = {
      {"XDG_RUNTIME_DIR", runtime.toStdString()},
      {"HOME", (work + QStringLiteral("/home")).toStdString()},
      {"XDG_CONFIG_HOME", (work + QStringLiteral("/home/config")).toStdString()},
  };
  const std::string folder = work.toStdString();
  const std::string ours = (bin + QStringLiteral("/ostrune")).toStdString();
  const std::string minimal = (bin + QStringLiteral("/ostrune_minimal_window")).toStdString();

  // What each had loaded at its last first paint, for the note under the table.
  auto loaded = std::make_shared<std::map<std::string, std::string>>();
  const auto paint = [=](const std::string& program, int cores, const std::string& who) {
    const FirstPaint painted = timeFirstPaint(*screen, {{program}, folder, cores, environment});
    emptyRuntime();
    (*loaded)[who] = who + ": " + std::to_string(painted.libraries) + " shared libraries" +
                     (painted.loadedOf.empty() ? "" : ", among them " + painted.loadedOf);
    Measured measured;
    measured.seconds = painted.seconds;
    measured.peakMb = painted.peakMb;
    return measured;
  };
  Case c;
  c.name = "first paint: the window";
  c.unit = "ms";
  c.target = 1.2;
  c.ours = [=](int cores) { return paint(ours, cores, "ostrune"); };
  c.yardstick = [=](int cores) { return paint(minimal, cores, "the minimal window"); };
  c.note = [loaded] {
    std::string text = "loaded at the first paint:";
    for (const auto& [who, what] : *loaded) {
      text += "\n  " + what;
    }
    return text;
  };
  return c;
}

// ---- scan ----------------------------------------------------------------------------------

std::set<std::string> linesOf(const std::string& text) {
  std::set<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    lines.insert(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

Case scanCase(const QString& bin, const QString& self, const QString& trees) {
  const MapCorpus corpus =
      makeMixedCorpus(CorpusScale::full(), trees + QStringLiteral("/scan-corpus"));
  const QStringList maps = corpus.bspMaps + corpus.mapMaps;
  const CommandFiles files = commandFiles(corpus, maps, QStringLiteral("mixed"));
  const std::vector<std::string> ours = {(bin + QStringLiteral("/ostrune-cli")).toStdString(),
                                         "scan",
                                         "--appdir",
                                         files.appDir.toStdString(),
                                         "--map-list",
                                         files.mapList.toStdString()};
  const std::vector<std::string> bare = {self.toStdString(), "--bare-scan",
                                         files.appDir.toStdString(), files.mapList.toStdString(),
                                         corpus.mapDir.toStdString()};
  // Both give the same entries (the bare reader orders them by bytes, we by collation).
  const Measured a = measure({ours, {}, 0, {}});
  const Measured b = measure({bare, {}, 0, {}});
  if (linesOf(a.output) != linesOf(b.output)) {
    qFatal("ostrune-cli scan and the bare reader give different entries");
  }
  Case c;
  char name[96];
  std::snprintf(name, sizeof name, "scan: %lld maps, %.0f MB", static_cast<long long>(maps.size()),
                static_cast<double>(corpus.bytes) / 1e6);
  c.name = name;
  c.unit = "s";
  c.target = 1.15;
  c.ours = [=](int cores) { return measure({ours, {}, cores, {}}); };
  c.yardstick = [=](int cores) { return measure({bare, {}, cores, {}}); };
  return c;
}

int bareScan(const char* appDir, const char* mapList, const char* mapDir) {
  bare_scan* scan = bare_scan_new();
  const long entries = bare_scan_command(scan, appDir, mapList, mapDir, 1);
  bare_scan_free(scan);
  return entries < 0 ? 1 : 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: ostrune_speed_bench [--trees DIR] [--runs N] [--window-runs N]\n"
               "                           [--only pack,window,scan] [--cores 0,2,1]\n"
               "       ostrune_speed_bench --bare-scan APPDIR MAPLIST MAPDIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--bare-scan") {
    return bareScan(argv[2], argv[3], argv[4]);
  }
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString trees = QDir::tempPath() + QStringLiteral("/ostrune-pack-bench");
  QStringList only = {QStringLiteral("pack"), QStringLiteral("window"), QStringLiteral("scan")};
  std::vector<int> coreCounts = {0, 2, 1};
  int runs = 5;
  int windowRuns = 10;
  while (!args.isEmpty()) {
    const QString option = args.takeFirst();
    if (option == QLatin1String("--trees") && !args.isEmpty()) {
      trees = QFileInfo(args.takeFirst()).absoluteFilePath();
    } else if (option == QLatin1String("--runs") && !args.isEmpty()) {
      runs = std::max(1, args.takeFirst().toInt());
    } else if (option == QLatin1String("--window-runs") && !args.isEmpty()) {
      windowRuns = std::max(1, args.takeFirst().toInt());
    } else if (option == QLatin1String("--only") && !args.isEmpty()) {
      only = args.takeFirst().split(QLatin1Char(','));
    } else if (option == QLatin1String("--cores") && !args.isEmpty()) {
      coreCounts.clear();
      for (const QString& count : args.takeFirst().split(QLatin1Char(','))) {
        coreCounts.push_back(std::max(0, count.toInt()));
      }
    } else {
      return usage();
    }
  }
  const QString bin = QCoreApplication::applicationDirPath();
  const QString self = QCoreApplication::applicationFilePath();
  QTemporaryDir out;
  const int usable = usableCores();

  std::vector<Case> cases;
  std::vector<int> caseRuns;
  std::shared_ptr<VirtualScreen> screen;
  if (only.contains(QStringLiteral("pack"))) {
    cases.push_back(packCase(bin, trees, out.path()));
    caseRuns.push_back(runs);
  }
  if (only.contains(QStringLiteral("window"))) {
    screen = std::make_shared<VirtualScreen>();
    cases.push_back(windowCase(bin, out.path(), screen));
    caseRuns.push_back(windowRuns);
  }
  if (only.contains(QStringLiteral("scan"))) {
    cases.push_back(scanCase(bin, self, trees));
    caseRuns.push_back(runs);
  }

  std::vector<std::vector<Figures>> all(cases.size());
  for (const int cores : coreCounts) {
    const double loadBefore = loadAverage();
    for (std::size_t i = 0; i < cases.size(); ++i) {
      all[i].push_back(runCase(cases[i], cores, caseRuns[i]));
    }
    std::printf("\n== %s; load average %.1f before, %.1f after\n", coresName(cores, usable).c_str(),
                loadBefore, loadAverage());
    std::printf("%-30s %10s %10s %7s %7s | %9s %9s\n", "", "ours", "yardstick", "ratio", "target",
                "peak MB", "yardstick");
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Figures& f = all[i].back();
      const double scale = cases[i].unit == "ms" ? 1000.0 : 1.0;
      std::printf("%-30s %8.3f %s %8.3f %s %7.3f %7.2f | %9.1f %9.1f\n", cases[i].name.c_str(),
                  f.ours * scale, cases[i].unit == "ms" ? "ms" : "s ", f.yardstick * scale,
                  cases[i].unit == "ms" ? "ms" : "s ", f.ratio(), cases[i].target, f.oursPeak,
                  f.yardstickPeak);
    }
    for (const Case& c : cases) {
      if (c.note) {
        std::printf("%s\n", c.note().c_str());
      }
    }
    std::fflush(stdout);
  }

  std::printf("\n== ratios (median of %d runs, first paint %d)\n", runs, windowRuns);
  std::printf("%-30s", "");
  for (const int cores : coreCounts) {
    std::printf(" %18s", coresName(cores, usable).c_str());
  }
  std::printf(" %7s\n", "target");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::printf("%-30s", cases[i].name.c_str());
    for (const Figures& f : all[i]) {
      std::printf(" %18.3f", f.ratio());
    }
    std::printf(" %7.2f\n", cases[i].target);
  }
  return 0;
}
