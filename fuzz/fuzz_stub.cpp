// Feeds arbitrary bytes to the walk that finds a stub's icon image: whatever the program image
// holds, the walk must end, never read outside the bytes, and only give a position where the
// whole 744-byte image lies inside them.
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sfx/StubIcon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  if (const std::optional<qint64> position = ostrune::findStubIconImage(bytes)) {
    if (*position < 0 || *position + 744 > bytes.size()) {
      std::abort();
    }
  }
  return 0;
}
