// Feeds arbitrary bytes to the pak directory reader: whatever they hold, it must return entries
// that lie inside the bytes or an error, never read outside them or crash.
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "analysis/PakDirectory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const ostrune::PakDirectory directory =
      ostrune::readPakDirectory(bytes, QStringLiteral("fuzz.pak"));
  for (const ostrune::PakEntry& entry : directory.entries) {
    if (entry.offset < 0 || entry.length < 0 || entry.offset + entry.length > bytes.size() ||
        entry.name.size() > ostrune::PakLayout::EntryNameSize) {
      std::abort();  // the reader let through an entry it must refuse
    }
  }
  if (!directory.ok() && !directory.entries.empty()) {
    std::abort();  // a failed read keeps nothing
  }
  return 0;
}
