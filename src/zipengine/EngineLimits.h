#pragma once

#include <cstdint>

namespace ostrune::zipengine {

// How the engine shares out its work and memory. The library's entry points use the defaults;
// tests set smaller values to reach the paths that large batches take.
struct EngineLimits {
  // Worker threads that compress files; 0 for one per processor this process may use.
  unsigned threads = 0;
  // Files up to this size are compressed whole in memory on the workers; larger ones are read
  // and compressed in a stream while the archive is written.
  std::uint64_t wholeFileLimit = 16u << 20;
  // Bytes of files that the workers may hold at once (read, compressed, or waiting to be
  // written); a single file is always let through, so the batch never stalls.
  std::uint64_t memoryBudget = 128u << 20;
  // Between two progress reports while the engine waits for a worker, in milliseconds.
  unsigned heartbeatMs = 100;
};

}  // namespace ostrune::zipengine
