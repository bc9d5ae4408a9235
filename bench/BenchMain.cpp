// Runs the benchmarks inside an application object on the offscreen platform, so that the
// window parts (the contents table) can be measured without a display.
//
// --corpus=small runs the generated corpora at a few megabytes (a check that the benchmarks
// work and agree with their yardsticks); the default, --corpus=full, is the size the figures
// are measured at. --locale=NAME (en_US unless given) sets the locale whose collation the lists
// sort by, so that the cases can be run under a language without fast collation keys too.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <cstring>

#include "RatioReporter.h"
#include "ScanBench.h"
#include "ScanCorpus.h"

namespace {

// The offscreen platform cannot raise windows and says so each time the progress window is
// shown; that line would drown the report.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message == QLatin1String("This plugin does not support raise()")) {
    return;
  }
  std::fprintf(stderr, "%s\n", qPrintable(message));
  if (type == QtFatalMsg) {
    std::abort();
  }
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(quietMessages);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QLocale locale(QLocale::English, QLocale::UnitedStates);

  // Takes our own option off the command line before the benchmark library reads it.
  ostrune::bench::CorpusScale scale = ostrune::bench::CorpusScale::full();
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--corpus=small") == 0) {
      scale = ostrune::bench::CorpusScale::small();
    } else if (std::strncmp(argv[i], "--locale=", 9) == 0) {
      locale = QLocale(QString::fromLocal8Bit(argv[i] + 9));
    } else if (std::strcmp(argv[i], "--corpus=full") != 0) {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  QLocale::setDefault(locale);

  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  ostrune::bench::registerScanBenchmarks(scale);
  ostrune::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.failed() ? 1 : 0;
}
