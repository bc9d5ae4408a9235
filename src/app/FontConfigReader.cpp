#include "app/FontConfigReader.h"

#include <fontconfig/fontconfig.h>

namespace ostrune {

// FcInit loads the configuration that every later fontconfig call of the process uses, the
// same one that Qt's font database asks for; a second FcInit finds it loaded.
FontConfigReader::FontConfigReader() : reader_([] { FcInit(); }) {}

FontConfigReader::~FontConfigReader() {
  wait();
}

void FontConfigReader::wait() {
  if (reader_.joinable()) {
    reader_.join();
  }
}

}  // namespace ostrune
