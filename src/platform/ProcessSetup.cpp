#include "platform/ProcessSetup.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace ostrune {

void ignoreFileSizeLimitSignal() {
#if defined(Q_OS_UNIX) && defined(SIGXFSZ)
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace ostrune
