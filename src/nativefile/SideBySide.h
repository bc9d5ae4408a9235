#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "nativefile/NativeFile.h"

namespace ostrune {

// Calls work(i) for every i below count, shared out in runs of run indices over up to threads
// threads (0 for every usable processor), the calling one among them; for work that mostly waits
// on the system, such as looking at many files. A small count runs on the calling thread alone,
// and a thread that cannot be started leaves its share to the others. The first exception that
// work throws is thrown again once every thread has finished.
template <typename Work>
void sideBySide(std::size_t count, std::size_t run, unsigned threads, const Work& work) {
  run = std::max<std::size_t>(run, 1);
  const unsigned wanted = threads != 0 ? threads : usableProcessorCount();
  const std::size_t used = std::min<std::size_t>(wanted, count / (4 * run) + 1);
  std::atomic<std::size_t> next{0};
  std::mutex failed;
  std::exception_ptr failure;
  const auto share = [&] {
    try {
      for (std::size_t start; (start = next.fetch_add(run)) < count;) {
        for (std::size_t i = start; i < std::min(start + run, count); ++i) {
          work(i);
        }
      }
    } catch (...) {
      const std::lock_guard lock(failed);
      failure = failure ? failure : std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  try {
    for (std::size_t i = 1; i < used; ++i) {
      helpers.emplace_back(share);
    }
  } catch (const std::system_error&) {
    // Fewer threads than wanted: the others share the work.
  }
  share();
  for (std::thread& helper : helpers) {
    helper.join();
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
}

}  // namespace ostrune
