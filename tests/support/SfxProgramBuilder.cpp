#include "SfxProgramBuilder.h"

#include <stdexcept>

#include "ZipBuilder.h"

namespace ostrune::test {

QByteArray SfxProgramBuilder::settingsBlock() const {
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

QByteArray SfxProgramBuilder::build(const QByteArray& stub, const QByteArray& zip) const {
  const QByteArray block = settingsBlock();
  return stub + block + shiftOffsets(zip, static_cast<std::uint32_t>(stub.size() + block.size()));
}

QByteArray SfxProgramBuilder::shiftOffsets(QByteArray zip, std::uint32_t shift) {
  const qsizetype end = zip.size() - 22;
  if (end < 0 || ZipBuilder::le32(zip, end) != 0x06054B50) {
    throw std::invalid_argument("no end record at the end of the archive");
  }
  const std::uint32_t count = ZipBuilder::le32(zip, end + 8) & 0xFFFF;
  qsizetype at = ZipBuilder::le32(zip, end + 16);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (ZipBuilder::le32(zip, at) != 0x02014B50) {
      throw std::invalid_argument("a damaged central directory");
    }
    ZipBuilder::setLe32(zip, at + 42, ZipBuilder::le32(zip, at + 42) + shift);
    const auto length = [&](qsizetype offset) {
      return static_cast<qsizetype>(ZipBuilder::le32(zip, at + offset) & 0xFFFF);
    };
    at += 46 + length(28) + length(30) + length(32);
  }
  ZipBuilder::setLe32(zip, end + 16, ZipBuilder::le32(zip, end + 16) + shift);
  return zip;
}

}  // namespace ostrune::test
