#pragma once

#include <cstdint>

namespace ostrune::zipengine {

// How the engine shares out its work and memory. The library's entry points use the defaults;
// tests set smaller values to reach the paths that large batches take.
struct EngineLimits {
  // Worker threads that compress files; 0 for one per processor this process may use.
  unsigned threads = 0;
  // Files up to this size are compressed whole on one worker; larger ones are cut into pieces of
  // this size, compressed side by side and joined into the file's one deflate stream.
  std::uint64_t pieceSize = 1u << 20;
  // Bytes that the workers may hold at once (pieces read, being compressed, or waiting to be
  // written); a single piece is always let through, so the batch never stalls.
  std::uint64_t memoryBudget = 128u << 20;
  // Between two progress reports while the engine waits for a worker, in milliseconds.
  unsigned heartbeatMs = 100;
};

}  // namespace ostrune::zipengine
