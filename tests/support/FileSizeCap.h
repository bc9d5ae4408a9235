#pragma once

#include <gtest/gtest.h>

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/resource.h>

#include <csignal>

namespace ostrune::test {

// Caps the size of the files this process writes while it lives, so that a write that would
// grow a file past the cap fails (as on a full disk) while a smaller one succeeds.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
    rlimit cap = previous_;
    cap.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &cap), 0);
  }
  ~FileSizeCap() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

}  // namespace ostrune::test

#endif
