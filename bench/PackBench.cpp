// Packing speed, in one run: ostrune-cli pack against zip -9 -r -q, 7z a -tzip -mx=5 -mmt=on
// and the limit (every file compressed by libdeflate at level 9 on every core, in process,
// nothing written; a file above the engine's piece size cut into pieces of that size so that
// it too spreads over the cores), on three generated trees: mixed 200 MB, one file of 1 GB, and
// 20,000 small files. Each packer runs in a process of its own, on every core and then held to
// one core; the table gives the median time of the runs, the time ratios against zip and the
// limit, the archive's size against zip's and 7z's, and the peak memory of each process. The
// engine packs at libdeflate's level 10 (its strongest level, 9, asks for that), so the limit is
// measured at level 10 too, the least work that gives pack's answer: pack's "x limit" is against
// it, every other row's against the limit at level 9. Then
// pack --sfx against pack, and the limit at the levels 6 and 8 to 12 against zip -9 on the mixed
// and small trees (the strength the engine may use), and with --pieces the size that cutting the
// large file into pieces costs against one stream.
//
//   ostrune_pack_bench [--trees DIR] [--runs N] [--only mixed,large,small] [--no-trees]
//                      [--no-sfx] [--no-levels] [--level-cores N] [--pieces] [--backends]
//
// --no-trees leaves out the main tables (for the other comparisons alone); --level-cores holds
// the comparison of the levels to N cores.
//
// pack --sfx is also set against the least conversion after pack: the zip's bytes copied behind
// the stub and a block of the same size inside the kernel, synced once, nothing moved.
//
// The trees are generated once into DIR (by default under the system's temporary folder) and
// reused by later runs. The benchmark also runs itself as the limit and as that least copy:
//   ostrune_pack_bench --limit FOLDER [--level N] [--piece-size BYTES]
//   ostrune_pack_bench --copy-after STUB BLOCK-BYTES ZIP EXE -- PACK-COMMAND
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "PackTrees.h"

namespace {

using ostrune::bench::ChildCommand;
using ostrune::bench::loadAverage;
using ostrune::bench::measure;
using ostrune::bench::Measured;
using ostrune::bench::PackTree;
using ostrune::bench::TreeSummary;
using ostrune::bench::usableCores;

// The engine's piece size (EngineLimits::pieceSize), which the limit uses too.
constexpr std::uint64_t enginePieceSize = 1u << 20;
// The libdeflate level that the engine uses for the strongest compression (ZipEngine.cpp).
constexpr int engineLevel = 10;

// ---- the limit: libdeflate on every core, nothing written ----------------------------------

struct Piece {
  std::string path;
  std::uint64_t offset;
  std::uint64_t length;
};

int runLimit(const std::string& folder, int level, std::uint64_t pieceSize) {
  std::vector<Piece> pieces;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) {
      continue;
    }
    const std::uint64_t size = entry.file_size();
    std::uint64_t offset = 0;
    do {
      const std::uint64_t length = pieceSize == 0 ? size : std::min(size - offset, pieceSize);
      pieces.push_back({entry.path().string(), offset, length});
      offset += length;
    } while (offset < size);
  }
  std::atomic<std::size_t> next{0};
  std::atomic<std::uint64_t> compressed{0};
  std::atomic<bool> failed{false};
  const auto work = [&] {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    std::vector<unsigned char> in;
    std::vector<unsigned char> out;
    for (std::size_t i = next++; i < pieces.size(); i = next++) {
      const Piece& piece = pieces[i];
      in.resize(piece.length);
      const int fd = ::open(piece.path.c_str(), O_RDONLY);
      if (fd < 0 || ::pread(fd, in.data(), in.size(), static_cast<off_t>(piece.offset)) !=
                        static_cast<ssize_t>(in.size())) {
        failed = true;
      }
      if (fd >= 0) {
        ::close(fd);
      }
      out.resize(libdeflate_deflate_compress_bound(compressor, in.size()));
      compressed +=
          libdeflate_deflate_compress(compressor, in.data(), in.size(), out.data(), out.size());
    }
    libdeflate_free_compressor(compressor);
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < usableCores(); ++i) {
    threads.emplace_back(work);
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  std::printf("%llu\n", static_cast<unsigned long long>(compressed.load()));
  return failed ? 1 : 0;
}

// ---- the least conversion: what any self-extractor made after pack must cost at least --------

// Runs the command (pack into zip), then writes the stub, a block of blockSize bytes and the
// zip's bytes into a new file beside exe in as few system calls as the kernel allows, syncs it,
// renames it to exe and takes the zip away: the bytes of the program written and synced once,
// without reading them into the process or moving any offset.
int runCopyAfter(const std::string& stub, std::size_t blockSize, const std::string& zip,
                 const std::string& exe, char** command) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::execvp(command[0], command);
    ::_exit(127);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return 1;
  }
  const std::string temporary = exe + ".copy";
  const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = out >= 0;
  for (const std::string& from : {stub, std::string(), zip}) {
    if (!ok) {
      break;
    }
    if (from.empty()) {
      const std::vector<char> block(blockSize, '\0');
      ok = ::write(out, block.data(), block.size()) == static_cast<ssize_t>(block.size());
      continue;
    }
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    ok = in >= 0;
    for (ssize_t n = 1; ok && n > 0;) {
      n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t(1) << 30, 0);
      ok = n >= 0;
    }
    if (in >= 0) {
      ::close(in);
    }
  }
  ok = ok && ::fdatasync(out) == 0 && ::close(out) == 0 &&
       ::rename(temporary.c_str(), exe.c_str()) == 0 && ::unlink(zip.c_str()) == 0;
  return ok ? 0 : 1;
}

// ---- running the packers -------------------------------------------------------------------

struct Packer {
  std::string label;
  std::vector<std::string> command;
  QString archive;  // empty for the limit, which writes nothing and prints its size
  std::map<std::string, std::string> environment;
};

struct Outcome {
  Measured median;  // the run of median time; its peak is the highest of all runs
  qint64 bytes = 0;
};

qint64 sizeOf(const Packer& packer, const Measured& run) {
  return packer.archive.isEmpty() ? std::stoll(run.output) : QFileInfo(packer.archive).size();
}

void removeOutputs(const Packer& packer) {
  if (!packer.archive.isEmpty()) {
    QFile::remove(packer.archive);
    QFile::remove(packer.archive.chopped(4) + QStringLiteral(".zip"));
  }
  if (const auto data = packer.environment.find("XDG_DATA_HOME");
      data != packer.environment.end()) {
    QDir(QString::fromStdString(data->second)).removeRecursively();
  }
}

// Runs every packer runs times, taking turns so that a change of the machine's load falls on
// all of them alike.
std::vector<Outcome> measureAll(const std::vector<Packer>& packers, const QString& folder,
                                int cores, int runs) {
  std::vector<std::vector<Measured>> all(packers.size());
  std::vector<qint64> bytes(packers.size());
  for (int run = 0; run < runs; ++run) {
    for (std::size_t i = 0; i < packers.size(); ++i) {
      removeOutputs(packers[i]);
      all[i].push_back(
          measure({packers[i].command, folder.toStdString(), cores, packers[i].environment}));
      bytes[i] = sizeOf(packers[i], all[i].back());
    }
  }
  std::vector<Outcome> outcomes;
  for (std::size_t i = 0; i < packers.size(); ++i) {
    std::vector<Measured>& runsOf = all[i];
    double peak = 0;
    for (const Measured& m : runsOf) {
      peak = std::max(peak, m.peakMb);
    }
    std::sort(runsOf.begin(), runsOf.end(),
              [](const Measured& a, const Measured& b) { return a.seconds < b.seconds; });
    Outcome outcome{runsOf[runsOf.size() / 2], bytes[i]};
    outcome.median.peakMb = peak;
    outcomes.push_back(outcome);
  }
  return outcomes;
}

void checkArchive(const QString& archive) {
  measure({{"unzip", "-tqq", archive.toStdString()}, {}, 0, {}});
}

struct Bench {
  QString bin;
  QString self;
  QString cli;
  QTemporaryDir out;
  int runs = 3;
  int cores = 1;
};

Packer packOf(Bench& bench, const QString& tree, const QString& name, bool sfx) {
  const QString app =
      ostrune::bench::writePackSettings(bench.out.filePath(name + QStringLiteral("-app")), tree);
  const QString archive = bench.out.filePath(name + (sfx ? QStringLiteral(".exe") : ".zip"));
  Packer packer{sfx ? "ostrune-cli pack --sfx" : "ostrune-cli pack",
                {bench.cli.toStdString(), "pack", "--appdir", app.toStdString(), "--include-list",
                 (app + QStringLiteral("/tree.kil")).toStdString(), "--quiet", "--out",
                 bench.out.filePath(name + QStringLiteral(".zip")).toStdString()},
                archive,
                {}};
  if (sfx) {
    packer.command.push_back("--sfx");
    // The zip that the conversion puts in the trash goes to a trash of the benchmark's own.
    packer.environment["XDG_DATA_HOME"] = bench.out.filePath(QStringLiteral("data")).toStdString();
  }
  return packer;
}

Packer limitOf(const Bench& bench, const QString& tree, int level, std::uint64_t pieceSize) {
  return {"limit (libdeflate " + std::to_string(level) + ")",
          {bench.self.toStdString(), "--limit", (tree + QStringLiteral("/main")).toStdString(),
           "--level", std::to_string(level), "--piece-size", std::to_string(pieceSize)},
          {},
          {}};
}

void packTree(Bench& bench, PackTree kind, const QString& tree, const TreeSummary& summary) {
  const QString name = QString::fromLatin1(kind == PackTree::Mixed   ? "mixed"
                                           : kind == PackTree::Large ? "large"
                                                                     : "small");
  const QString zipArchive = bench.out.filePath(name + QStringLiteral("-zip.zip"));
  const QString sevenArchive = bench.out.filePath(name + QStringLiteral("-7z.zip"));
  const std::vector<Packer> packers = {
      packOf(bench, tree, name, false),
      {"zip -9 -r -q", {"zip", "-9", "-r", "-q", zipArchive.toStdString(), "main"}, zipArchive, {}},
      {"7z a -tzip -mx=5 -mmt=on",
       {"7z", "a", "-tzip", "-mx=5", "-mmt=on", sevenArchive.toStdString(), "main"},
       sevenArchive,
       {}},
      limitOf(bench, tree, 9, enginePieceSize),
      limitOf(bench, tree, engineLevel, enginePieceSize),
  };
  const double loadBefore = loadAverage();
  const std::vector<Outcome> all = measureAll(packers, tree, 0, bench.runs);
  checkArchive(packers[0].archive);
  const std::vector<Outcome> one = measureAll(packers, tree, 1, bench.runs);
  checkArchive(packers[0].archive);
  std::printf("\n== %s: %d files, %.1f MB; %d cores, load average %.1f before, %.1f after\n",
              ostrune::bench::treeName(kind), summary.files,
              static_cast<double>(summary.bytes) / 1e6, bench.cores, loadBefore, loadAverage());
  std::printf("%-26s %8s %6s %7s %6s %12s %7s %6s %7s | %8s %6s %7s %7s\n", "", "time s", "x zip",
              "x limit", "cpu s", "bytes", "x zip", "x 7z", "peak MB", "1 core", "x zip", "x limit",
              "peak MB");
  const Outcome& zip = all[1];
  const Outcome& seven = all[2];
  for (std::size_t i = 0; i < packers.size(); ++i) {
    // pack against the limit at its own level, the others against the limit at level 9.
    const std::size_t against = i == 0 ? 4 : 3;
    std::printf(
        "%-26s %8.2f %6.3f %7.3f %6.1f %12lld %7.4f %6.4f %7.1f | %8.2f %6.3f %7.3f %7.1f\n",
        packers[i].label.c_str(), all[i].median.seconds, all[i].median.seconds / zip.median.seconds,
        all[i].median.seconds / all[against].median.seconds, all[i].median.cpuSeconds,
        static_cast<long long>(all[i].bytes),
        static_cast<double>(all[i].bytes) / static_cast<double>(zip.bytes),
        static_cast<double>(all[i].bytes) / static_cast<double>(seven.bytes), all[i].median.peakMb,
        one[i].median.seconds, one[i].median.seconds / one[1].median.seconds,
        one[i].median.seconds / one[against].median.seconds, one[i].median.peakMb);
  }
  std::fflush(stdout);
}

void packSfx(Bench& bench, const QString& tree) {
  if (!QFileInfo::exists(bench.bin + QStringLiteral("/SfxStub.bin"))) {
    std::printf("\nSfxStub.bin is not built here: pack --sfx is not measured\n");
    return;
  }
  // The settings block of the default texts ("Install Kingpin Map") is 32 bytes long.
  Packer leastCopy = packOf(bench, tree, QStringLiteral("copy"), false);
  const QString zip = leastCopy.archive;
  leastCopy.label = "pack, then the least copy";
  leastCopy.archive = zip.chopped(4) + QStringLiteral(".exe");
  leastCopy.command.insert(leastCopy.command.begin(),
                           {bench.self.toStdString(), "--copy-after",
                            (bench.bin + QStringLiteral("/SfxStub.bin")).toStdString(), "32",
                            zip.toStdString(), leastCopy.archive.toStdString(), "--"});
  const std::vector<Packer> packers = {packOf(bench, tree, QStringLiteral("plain"), false),
                                       packOf(bench, tree, QStringLiteral("sfx"), true), leastCopy};
  const double loadBefore = loadAverage();
  const std::vector<Outcome> all = measureAll(packers, tree, 0, bench.runs);
  const std::vector<Outcome> one = measureAll(packers, tree, 1, bench.runs);
  std::printf("\n== pack --sfx against pack, mixed 200 MB; load average %.1f before, %.1f after\n",
              loadBefore, loadAverage());
  std::printf("%-26s %8s %6s %7s %12s %7s | %8s %6s %7s %7s\n", "", "time s", "x pack", "x copy",
              "bytes", "peak MB", "1 core", "x pack", "x copy", "peak MB");
  for (std::size_t i = 0; i < packers.size(); ++i) {
    std::printf("%-26s %8.2f %6.3f %7.3f %12lld %7.1f | %8.2f %6.3f %7.3f %7.1f\n",
                packers[i].label.c_str(), all[i].median.seconds,
                all[i].median.seconds / all[0].median.seconds,
                all[i].median.seconds / all[2].median.seconds, static_cast<long long>(all[i].bytes),
                all[i].median.peakMb, one[i].median.seconds,
                one[i].median.seconds / one[0].median.seconds,
                one[i].median.seconds / one[2].median.seconds, one[i].median.peakMb);
  }
  std::fflush(stdout);
}

// The limit at each level against zip -9, on every core or held to levelCores: how strong the
// engine may be, and what a weaker level saves on a machine of few cores.
void compareLevels(Bench& bench, PackTree kind, const QString& tree, int cores) {
  const QString zipArchive = bench.out.filePath(QStringLiteral("levels-zip.zip"));
  std::vector<Packer> packers = {{"zip -9 -r -q",
                                  {"zip", "-9", "-r", "-q", zipArchive.toStdString(), "main"},
                                  zipArchive,
                                  {}}};
  // The engine's levels 6 and 8 are libdeflate's own; its 9 is libdeflate's 10.
  for (const int level : {6, 8, 9, 10, 11, 12}) {
    packers.push_back(limitOf(bench, tree, level, enginePieceSize));
  }
  const double loadBefore = loadAverage();
  const std::vector<Outcome> all = measureAll(packers, tree, cores, bench.runs);
  std::printf("\n== levels on %s, %d cores; load average %.1f before, %.1f after\n",
              ostrune::bench::treeName(kind), cores == 0 ? bench.cores : cores, loadBefore,
              loadAverage());
  std::printf("%-26s %8s %6s %6s %12s %7s\n", "", "time s", "x zip", "cpu s", "bytes", "x zip");
  for (std::size_t i = 0; i < packers.size(); ++i) {
    std::printf("%-26s %8.2f %6.3f %6.1f %12lld %7.4f\n", packers[i].label.c_str(),
                all[i].median.seconds, all[i].median.seconds / all[0].median.seconds,
                all[i].median.cpuSeconds, static_cast<long long>(all[i].bytes),
                static_cast<double>(all[i].bytes) / static_cast<double>(all[0].bytes));
  }
  std::fflush(stdout);
}

// What cutting the large file into pieces costs in size, against one stream.
void comparePieces(Bench& bench, const QString& tree) {
  std::vector<Packer> packers;
  for (const std::uint64_t size : {0ull, 1ull << 20, 2ull << 20, 4ull << 20, 8ull << 20}) {
    Packer packer = limitOf(bench, tree, 9, size);
    packer.label =
        size == 0 ? std::string("one stream") : "pieces of " + std::to_string(size >> 20) + " MiB";
    packers.push_back(packer);
  }
  const std::vector<Outcome> all = measureAll(packers, tree, 0, 1);
  std::printf("\n== pieces of the 1 GB file, libdeflate 9 (once each)\n");
  std::printf("%-26s %8s %12s %9s\n", "", "time s", "bytes", "x stream");
  for (std::size_t i = 0; i < packers.size(); ++i) {
    std::printf("%-26s %8.2f %12lld %9.5f\n", packers[i].label.c_str(), all[i].median.seconds,
                static_cast<long long>(all[i].bytes),
                static_cast<double>(all[i].bytes) / static_cast<double>(all[0].bytes));
  }
  std::fflush(stdout);
}

// The deflate implementations the engine could use, on one thread over the files of a tree.
void compareBackends(const QString& tree) {
  std::vector<QByteArray> files;
  QDirIterator it(tree + QStringLiteral("/main"), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (file.open(QIODevice::ReadOnly)) {
      files.push_back(file.readAll());
    }
  }
  const auto timeOf = [](const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
  };
  std::printf("\n== deflate on one thread over the mixed tree's files\n");
  QElapsedTimer clock;
  clock.start();
  qint64 zlibBytes = 0;
  std::vector<unsigned char> out;
  for (const QByteArray& file : files) {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    out.resize(deflateBound(&stream, static_cast<uLong>(file.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data()));
    stream.avail_in = static_cast<uInt>(file.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    zlibBytes += static_cast<qint64>(stream.total_out);
    deflateEnd(&stream);
  }
  const double zlibSeconds = timeOf(clock);
  std::printf("zlib 9        %6.2f s  %11lld bytes\n", zlibSeconds,
              static_cast<long long>(zlibBytes));
  for (int level : {6, 9, 10, 11, 12}) {
    clock.restart();
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    qint64 bytes = 0;
    for (const QByteArray& file : files) {
      out.resize(libdeflate_deflate_compress_bound(compressor, static_cast<size_t>(file.size())));
      bytes += static_cast<qint64>(libdeflate_deflate_compress(
          compressor, file.data(), static_cast<size_t>(file.size()), out.data(), out.size()));
    }
    libdeflate_free_compressor(compressor);
    const double seconds = timeOf(clock);
    std::printf("libdeflate %-2d %6.2f s  %11lld bytes  (time %.3f, size %.4f of zlib 9)\n", level,
                seconds, static_cast<long long>(bytes), seconds / zlibSeconds,
                static_cast<double>(bytes) / static_cast<double>(zlibBytes));
  }
}

int usage() {
  std::fprintf(stderr,
               "usage: ostrune_pack_bench [--trees DIR] [--runs N] [--only mixed,large,small]\n"
               "                          [--no-trees] [--no-sfx] [--no-levels] [--level-cores N]\n"
               "                          [--pieces] [--backends]\n"
               "       ostrune_pack_bench --limit FOLDER [--level N] [--piece-size BYTES]\n"
               "       ostrune_pack_bench --copy-after STUB BLOCK-BYTES ZIP EXE -- PACK-COMMAND\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 8 && std::string(argv[1]) == "--copy-after" && std::string(argv[6]) == "--") {
    return runCopyAfter(argv[2], std::stoul(argv[3]), argv[4], argv[5], argv + 7);
  }
  if (argc >= 3 && std::string(argv[1]) == "--limit") {
    int level = 9;
    std::uint64_t pieceSize = enginePieceSize;
    for (int i = 3; i + 1 < argc; i += 2) {
      const std::string option = argv[i];
      if (option == "--level") {
        level = std::stoi(argv[i + 1]);
      } else if (option == "--piece-size") {
        pieceSize = std::stoull(argv[i + 1]);
      } else {
        return usage();
      }
    }
    return runLimit(argv[2], level, pieceSize);
  }

  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString trees = QDir::tempPath() + QStringLiteral("/ostrune-pack-bench");
  QStringList only = {QStringLiteral("mixed"), QStringLiteral("large"), QStringLiteral("small")};
  bool sfx = true;
  bool levels = true;
  bool pieces = false;
  bool backends = false;
  int levelCores = 0;
  bool packTrees = true;
  Bench bench;
  while (!args.isEmpty()) {
    const QString option = args.takeFirst();
    if (option == QLatin1String("--trees") && !args.isEmpty()) {
      trees = args.takeFirst();
    } else if (option == QLatin1String("--runs") && !args.isEmpty()) {
      bench.runs = std::max(1, args.takeFirst().toInt());
    } else if (option == QLatin1String("--only") && !args.isEmpty()) {
      only = args.takeFirst().split(QLatin1Char(','));
    } else if (option == QLatin1String("--no-sfx")) {
      sfx = false;
    } else if (option == QLatin1String("--no-levels")) {
      levels = false;
    } else if (option == QLatin1String("--pieces")) {
      pieces = true;
    } else if (option == QLatin1String("--backends")) {
      backends = true;
    } else if (option == QLatin1String("--level-cores") && !args.isEmpty()) {
      levelCores = std::max(0, args.takeFirst().toInt());
    } else if (option == QLatin1String("--no-trees")) {
      packTrees = false;
    } else {
      return usage();
    }
  }
  trees = QFileInfo(trees).absoluteFilePath();
  bench.bin = QCoreApplication::applicationDirPath();
  bench.self = QCoreApplication::applicationFilePath();
  bench.cli = bench.bin + QStringLiteral("/ostrune-cli");
  bench.cores = usableCores();
  if (!QFileInfo(bench.cli).isExecutable()) {
    std::fprintf(stderr, "ostrune-cli is not built next to the benchmark\n");
    return 1;
  }
  std::printf("%d cores; median of %d runs each\n", bench.cores, bench.runs);

  const std::pair<PackTree, QString> kinds[] = {{PackTree::Mixed, QStringLiteral("mixed")},
                                                {PackTree::Large, QStringLiteral("large")},
                                                {PackTree::Small, QStringLiteral("small")}};
  std::map<QString, QString> folders;
  for (const auto& [kind, name] : kinds) {
    if (!only.contains(name)) {
      continue;
    }
    const QString folder = trees + QLatin1Char('/') + name;
    folders[name] = folder;
    const TreeSummary summary = ostrune::bench::ensureTree(kind, folder);
    if (packTrees) {
      packTree(bench, kind, folder, summary);
    }
  }
  if (folders.count(QStringLiteral("mixed")) != 0) {
    if (sfx) {
      packSfx(bench, folders[QStringLiteral("mixed")]);
    }
    if (levels) {
      compareLevels(bench, PackTree::Mixed, folders[QStringLiteral("mixed")], levelCores);
    }
    if (backends) {
      compareBackends(folders[QStringLiteral("mixed")]);
    }
  }
  if (levels && folders.count(QStringLiteral("small")) != 0) {
    compareLevels(bench, PackTree::Small, folders[QStringLiteral("small")], levelCores);
  }
  if (pieces && folders.count(QStringLiteral("large")) != 0) {
    comparePieces(bench, folders[QStringLiteral("large")]);
  }
  return 0;
}
