#include "ZipEntry.h"

#include "DosTime.h"

namespace ostrune::sfx {

std::optional<std::int64_t> ZipEntry::modified() const {
  if (unixTime) {
    return unixTime;
  }
  return dosTimeToUnix(dosDate, dosTime);
}

}  // namespace ostrune::sfx
