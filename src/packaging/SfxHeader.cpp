#include "packaging/SfxHeader.h"

#include <array>

#include "platform/TextDecoding.h"

namespace ostrune {
namespace {

// The texts are encoded before anything is counted, so that every length is a length in the
// bytes the stub reads.
std::array<QByteArray, 4> encoded(const SfxTexts& texts) {
  return {encodeWindows1252(texts.caption), encodeWindows1252(texts.defaultDir),
          encodeWindows1252(texts.commandLine), encodeWindows1252(texts.message)};
}

int lengthOf(const std::array<QByteArray, 4>& texts) {
  qsizetype length = SfxHeaderLayout::kFixedBytes;
  for (const QByteArray& text : texts) {
    length += text.size();
  }
  return static_cast<int>((length + 3) / 4 * 4);
}

bool fit(const std::array<QByteArray, 4>& texts) {
  for (const QByteArray& text : texts) {
    if (text.size() > SfxHeaderLayout::kMaxTextBytes) {
      return false;
    }
  }
  return true;
}

}  // namespace

quint8 sfxFlags(SFXOpts options, OvrOpts overwrite) {
  quint8 flags = 0;
  if (options.testFlag(SFXAskCmdLine)) {
    flags |= 0x01;
  }
  if (options.testFlag(SFXAskFiles)) {
    flags |= 0x02;
  }
  if (options.testFlag(SFXHideOverWriteBox)) {
    flags |= 0x04;
  }
  if (overwrite == OvrAlways) {
    flags |= 0x08;
  }
  if (overwrite == OvrNever) {
    flags |= 0x10;
  }
  if (!options.testFlag(SFXCheckSize)) {
    flags |= 0x20;
  }
  if (options.testFlag(SFXAutoRun)) {
    flags |= 0x40;
  }
  if (options.testFlag(SFXNoSuccessMsg)) {
    flags |= 0x80;
  }
  return flags;
}

int sfxHeaderLength(const SfxTexts& texts) {
  return lengthOf(encoded(texts));
}

bool sfxTextsFit(const SfxTexts& texts) {
  return fit(encoded(texts));
}

std::optional<QByteArray> buildSfxHeader(const SfxTexts& texts, quint8 flags) {
  const std::array<QByteArray, 4> parts = encoded(texts);
  if (!fit(parts)) {
    return std::nullopt;
  }
  const int length = lengthOf(parts);
  QByteArray block("MPV");
  block.append(static_cast<char>(flags));
  block.append('\0');
  block.append('\1');
  block.append(static_cast<char>(length & 0xFF));
  block.append(static_cast<char>(length >> 8));
  for (const QByteArray& text : parts) {
    block.append(static_cast<char>(text.size()));
    block.append(text);
  }
  block.append(length - block.size(), '\0');
  return block;
}

}  // namespace ostrune
