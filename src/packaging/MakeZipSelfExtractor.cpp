// Make Zip's conversion step. Not built yet: reading the self-extractor settings of the
// settings file into the component comes with the self-extractor; until then the component's
// conversion is called as it stands.
#include "packaging/MakeZip.h"
#include "packaging/TZipArchiver.h"

namespace ostrune {

int MakeZip::convertToSelfExtractor() {
  return archiver_.MakeSelfExtractor();
}

}  // namespace ostrune
