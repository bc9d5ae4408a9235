#include "app/FontConfigReader.h"

#if OSTRUNE_FONTCONFIG
#include <fontconfig/fontconfig.h>

#include <clocale>
#endif

namespace ostrune {

// FcInit loads the configuration that every later fontconfig call of the process uses, the
// same one that Qt's font database asks for; a second FcInit finds it loaded. The process takes
// the user's locale first, as the application object is about to: fontconfig reads numbers by
// it, and the main thread is not to change it while the reader reads.
FontConfigReader::FontConfigReader() {
#if OSTRUNE_FONTCONFIG
  std::setlocale(LC_ALL, "");
  reader_ = std::thread([] { FcInit(); });
#endif
}

FontConfigReader::~FontConfigReader() {
  wait();
}

void FontConfigReader::wait() {
  if (reader_.joinable()) {
    reader_.join();
  }
}

}  // namespace ostrune
