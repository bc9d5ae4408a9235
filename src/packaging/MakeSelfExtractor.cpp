// The conversion of a zip archive into a self-extracting program. Not built yet: until the
// writer lands here, every conversion is refused with the result of a refusal (-9) and no file
// is touched.
#include "packaging/TZipArchiver.h"

namespace ostrune {

int TZipArchiver::MakeSelfExtractor() {
  return -9;
}

}  // namespace ostrune
