// zipengine-pack: packs the files below a folder into a zip archive through the zip engine
// library, loaded from the program's own folder exactly as the archive component loads it.
// The packing benchmark runs it; it also serves to try the engine by hand.
//
//   zipengine-pack [--level N] [--verbose] [--trace] ARCHIVE ROOT [SPEC...]
//
// Without SPECs, every file below ROOT is packed (one recursed file specification for ROOT itself).
#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QStringList>
#include <cstdio>
#include <string>
#include <vector>

#include "zipengine/ZipEngineApi.h"

namespace {

bool verbose = false;
bool trace = false;

int32_t ZIPENGINE_CALL printReport(EngineReport* report) {
  if (verbose || report->action == EngineActionMessage) {
    std::fprintf(stderr, "%d %d %s\n", report->action, report->size, report->text);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  int level = 9;
  while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
    const QString option = args.takeFirst();
    if (option == QLatin1String("--level") && !args.isEmpty()) {
      level = args.takeFirst().toInt();
    } else if (option == QLatin1String("--verbose")) {
      verbose = true;
    } else if (option == QLatin1String("--trace")) {
      trace = true;
    } else {
      std::fprintf(stderr, "unknown option %s\n", qPrintable(option));
      return 2;
    }
  }
  if (args.size() < 2) {
    std::fprintf(
        stderr, "usage: zipengine-pack [--level N] [--verbose] [--trace] ARCHIVE ROOT [SPEC...]\n");
    return 2;
  }
  QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath("zipengine"));
  const auto exec = reinterpret_cast<ZipEngineExecFn>(library.resolve("ZipEngineExec"));
  const auto version =
      reinterpret_cast<GetZipEngineVersionFn>(library.resolve("GetZipEngineVersion"));
  if (exec == nullptr || version == nullptr) {
    std::fprintf(stderr, "cannot load the zip engine: %s\n", qPrintable(library.errorString()));
    return 1;
  }
  const std::string archive = args.at(0).toStdString();
  const std::string root = args.at(1).toStdString();
  std::vector<std::string> texts;
  for (qsizetype i = 2; i < args.size(); ++i) {
    texts.push_back(args.at(i).toStdString());
  }
  const bool recurseRoot = texts.empty();
  if (recurseRoot) {
    texts.emplace_back();
  }
  std::vector<EngineFileSpec> specs(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    specs[i].spec = texts[i].c_str();
    specs[i].recurse = recurseRoot ? 0xFFFF : 0;
    specs[i].rootDir = root.c_str();
  }
  EngineParams params{};
  params.componentVersion = ZipEngineComponentVersion;
  params.callback = &printReport;
  params.storeSuffixes =
      ".gif:.png:.z:.zip:.zoo:.arc:.lzh:.arj:.taz:.tgz:.lha:.rar:.ace:.cab:.gz:.gzip:.jar";
  params.noSeparateDirs = -1;
  params.trace = trace ? -1 : 0;
  params.verbose = verbose || trace ? -1 : 0;
  params.minusOne56 = -1;
  params.compLevel = level;
  params.minusOne80 = -1;
  params.fileSpecCount = static_cast<int32_t>(specs.size());
  params.zipFileName = archive.c_str();
  params.fileSpecs = specs.data();
  params.seven = 7;
  const int32_t added = exec(&params);
  std::printf("%d files added (engine %d)\n", added, version());
  return added > 0 ? 0 : 1;
}
