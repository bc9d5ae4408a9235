/*
 * Turns the self-extractor's options and four texts into the settings block that its stub reads.
 * Measuring, the limit check and building share one encoding step and its helpers, so the stored
 * length matches the bytes written. The flags byte is worked out separately and passed into
 * buildSfxHeader, while the code page check takes the unencoded texts, where lost characters can
 * still be seen.
 */
#include "sfx/SfxHeader.h"

#include <array>

#include "base/TextDecoding.h"
#include "formats/ByteReader.h"
#include "formats/SfxHeader.h"

namespace ostrune {
namespace {

// The texts are encoded before anything is counted, so that every length is a length in the
// bytes the stub reads.
std::array<QByteArray, 4> encoded(const SfxTexts& texts) {
  return {encodeWindows1252(texts.caption), encodeWindows1252(texts.defaultDir),
          encodeWindows1252(texts.commandLine), encodeWindows1252(texts.message)};
}

int lengthOf(const std::array<QByteArray, 4>& texts) {
  qsizetype length = formats::SfxHeader::FixedSize;
  for (const QByteArray& text : texts) {
    length += text.size();
  }
  // Rounds up to a multiple of 4: texts of 5, 0, 0 and 8 bytes give 12 + 13 = 25, and (25 + 3) / 4
  // * 4 = 28.
  return static_cast<int>((length + 3) / 4 * 4);
}

bool fit(const std::array<QByteArray, 4>& texts) {
  for (const QByteArray& text : texts) {
    if (text.size() > formats::SfxHeader::MaxTextLength) {
      return false;
    }
  }
  return true;
}

}  // namespace

quint8 sfxFlags(SFXOpts options, OvrOpts overwrite) {
  using Flag = formats::SfxHeader::Flag;
  quint8 flags = 0;
  if (options.testFlag(SFXAskCmdLine)) {
    flags |= Flag::AskCmdLine;
  }
  if (options.testFlag(SFXAskFiles)) {
    flags |= Flag::AskFiles;
  }
  if (options.testFlag(SFXHideOverWriteBox)) {
    flags |= Flag::HideOverWriteBox;
  }
  // OvrConfirm sets neither overwrite bit.
  if (overwrite == OvrAlways) {
    flags |= Flag::OverWriteAlways;
  }
  if (overwrite == OvrNever) {
    flags |= Flag::OverWriteNever;
  }
  // This bit is inverted: it is set when the option is absent.
  if (!options.testFlag(SFXCheckSize)) {
    flags |= Flag::NoCheckSize;
  }
  if (options.testFlag(SFXAutoRun)) {
    flags |= Flag::AutoRun;
  }
  if (options.testFlag(SFXNoSuccessMsg)) {
    flags |= Flag::NoSuccessMsg;
  }
  return flags;
}

int sfxHeaderLength(const SfxTexts& texts) {
  return lengthOf(encoded(texts));
}

bool sfxTextsFit(const SfxTexts& texts) {
  return fit(encoded(texts));
}

QStringList sfxCodePageWarnings(const SfxTexts& texts) {
  const std::pair<QString, const QString*> named[] = {
      {QStringLiteral("caption"), &texts.caption},
      {QStringLiteral("folder"), &texts.defaultDir},
      {QStringLiteral("command line"), &texts.commandLine},
      {QStringLiteral("message"), &texts.message},
  };
  QStringList warnings;
  for (const auto& [name, text] : named) {
    const QString outside = charactersOutsideWindows1252(*text);
    if (outside.isEmpty()) {
      continue;
    }
    // The message is shown without the prefix character of its kind.
    QString shown = *text;
    if (shown.startsWith(QChar(1)) || shown.startsWith(QChar(2))) {
      shown.remove(0, 1);
    }
    QStringList characters;
    // Going through UCS-4 keeps a surrogate pair together as one listed character.
    for (const uint c : outside.toUcs4()) {
      characters << QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
    }
    warnings << QStringLiteral(
                    "The %1 \"%2\" holds characters that the self-extractor cannot show, which "
                    "become \"?\" in it: %3.")
                    .arg(name, shown, characters.join(QStringLiteral(" ")));
  }
  return warnings;
}

std::optional<QByteArray> buildSfxHeader(const SfxTexts& texts, quint8 flags) {
  const std::array<QByteArray, 4> parts = encoded(texts);
  // Must come before the length bytes are written: the cast to char would cut a size of 256 to 0.
  if (!fit(parts)) {
    return std::nullopt;
  }
  using formats::SfxHeader;
  const int length = lengthOf(parts);
  QByteArray block(SfxHeader::Signature, sizeof SfxHeader::Signature);
  block.append(static_cast<char>(flags));
  block.append('\0');
  block.append('\1');
  block.append(2, '\0');
  // Fills the two zero bytes just appended. The length already counts the texts and padding still
  // to come; four texts of 255 bytes give 1,032, well within 16 bits.
  formats::putU16le(reinterpret_cast<unsigned char*>(block.data()) + SfxHeader::LengthOffset,
                    static_cast<std::uint16_t>(length));
  for (const QByteArray& text : parts) {
    block.append(static_cast<char>(text.size()));
    block.append(text);
  }
  // Adds 0 to 3 zero bytes; the count cannot be negative because lengthOf measured these same
  // parts.
  block.append(length - block.size(), '\0');
  return block;
}

}  // namespace ostrune
