#include "SfxHeaderBuilder.h"

#include <stdexcept>

#include "ZipBuilder.h"

namespace ostrune::test {

QByteArray SfxHeaderBuilder::settingsBlock() const {
  QByteArray block("MPV");
  block.append(static_cast<char>(flags));
  block.append('\0');
  block.append('\1');
  block.append(2, '\0');
  for (const QByteArray* text : {&caption, &defaultDir, &commandLine, &message}) {
    if (text->size() > 255) {
      throw std::invalid_argument("a settings text is longer than 255 bytes");
    }
    block.append(static_cast<char>(text->size()));
    block.append(*text);
  }
  while (block.size() % 4 != 0) {
    block.append('\0');
  }
  ZipBuilder::setLe16(block, 6, static_cast<std::uint16_t>(block.size()));
  return block;
}

}  // namespace ostrune::test
