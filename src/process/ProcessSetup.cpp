#include "process/ProcessSetup.h"

#include <QLoggingCategory>
#include <QtGlobal>
#include <csignal>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ostrune {

namespace {

volatile std::sig_atomic_t stopRequestedBy = 0;

extern "C" void askToStop(int signal) {
  if (stopRequestedBy != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  stopRequestedBy = signal;
}

}  // namespace

void catchStopSignals() {
  std::signal(SIGINT, askToStop);
  std::signal(SIGTERM, askToStop);
}

int stopSignal() {
  return stopRequestedBy;
}

void endByStopSignal() {
  const int signal = stopRequestedBy;
  if (signal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
}

void ignoreFileSizeLimitSignal() {
#if defined(Q_OS_UNIX) && defined(SIGXFSZ)
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void growHeapInLargeSteps() {
#if defined(__GLIBC__)
  mallopt(M_TOP_PAD, 16 << 20);
#endif
}

void readLoggingRulesNow() {
  // Qt reads its logging rules when the first logging category registers. When that happens
  // only inside one of Qt's own destructors at exit, the look-up of the rules file builds a
  // locale from data already destroyed and frees it twice (seen with Qt 6.4 when the tool ends
  // without having loaded a library: a pack with nothing to add). A category registered here
  // has the rules read in good time.
  const QLoggingCategory startup("ostrune.startup");
  Q_UNUSED(startup);
}

}  // namespace ostrune
