// Feeds arbitrary bytes to the icon file parser: it must accept them or not, never read outside
// them or crash, and an icon it takes for the stub must be the 766-byte form with its 744-byte
// image.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sfx/SfxIcon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const std::optional<ostrune::SfxIcon> icon = ostrune::SfxIcon::fromBytes(bytes);
  if (!icon) {
    return 0;
  }
  if (icon->save() != bytes) {
    std::abort();  // saving must give the file back
  }
  if (const std::optional<QByteArray> image = icon->stubImage()) {
    if (bytes.size() != ostrune::SfxIcon::kStubIconFileBytes ||
        *image != bytes.mid(22, ostrune::SfxIcon::kStubImageBytes)) {
      std::abort();
    }
  }
  return 0;
}
