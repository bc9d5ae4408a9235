// Fuzzes the compiled map reader on whole files held in memory: header, lump directory, texture
// records and entity text.
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>

#include "analysis/ReadBspFile.h"
#include "state/SharedState.h"
#include "ui/SilentDialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ostrune::SharedState state;
  static ostrune::SilentDialogs dialogs;  // a bad file's messages are its normal answer
  ostrune::ReadBspBytes(QByteArrayView(data, qsizetype(size)), state, dialogs);
  return 0;
}
