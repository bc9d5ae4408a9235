// Feeds arbitrary bytes to the search for what stands in front of a zip archive's entries: it
// must answer an offset inside the bytes (or 0), never read outside them or crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "zipengine/ArchiveLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::uint64_t inFront = ostrune::zipengine::dataInFront(
      size, [&](std::uint64_t offset, void* buffer, std::size_t length) {
        if (offset > size || length > size - offset) {
          std::abort();  // a read outside the file
        }
        std::memcpy(buffer, data + offset, length);
        return true;
      });
  if (inFront > size) {
    std::abort();
  }
  return 0;
}
