// Fuzzes the map source reader on text held in memory. Each input is read twice: in one block,
// and in small blocks whose size the first byte chooses, so that lines are cut across blocks;
// the two readings must agree.
#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "analysis/ReadMapFile.h"
#include "state/SharedState.h"
#include "ui/SilentDialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ostrune::SharedState whole;
  static ostrune::SharedState pieces;
  static ostrune::SilentDialogs dialogs;  // a bad file's messages are its normal answer
  const QByteArrayView input(data, qsizetype(size));
  ostrune::ReadMapBytes(input, whole, dialogs);

  const qsizetype blockSize = size > 0 ? 1 + data[0] % 16 : 1;
  QByteArray bytes = QByteArray::fromRawData(input.data(), input.size());
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  ostrune::ReadMapDevice(buffer, pieces, dialogs, blockSize);
  if (whole.MapSky != pieces.MapSky || whole.MapSounds.items() != pieces.MapSounds.items() ||
      whole.MapTextures.items() != pieces.MapTextures.items()) {
    std::abort();
  }
  return 0;
}
