#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "sfx/SfxOptions.h"

namespace ostrune {

// The settings block that stands between the stub and the archive of a self-extracting program
// and tells the stub what to show and how to extract. Layout, from its first byte:
//   "MPV", the flags byte, 0, 1, the block's length L (16 bits, little-endian), then the four
//   texts caption, default folder, command line and message, each as one length byte followed
//   by its bytes in Windows-1252, then zero bytes up to L, a multiple of 4.
// The flag bits and the fixed size are those of the stub's reader of the block (core/SfxHeader.h).

// The four texts of the block, as the component holds them.
struct SfxTexts {
  QString caption;
  QString defaultDir;
  QString commandLine;
  QString message;  // its first character is the message kind's prefix (1 or 2), if any
};

// The flags byte for the options and overwrite mode.
quint8 sfxFlags(SFXOpts options, OvrOpts overwrite);

// The block's length L for the texts: 12 + their lengths in Windows-1252 bytes, rounded up to a
// multiple of 4.
int sfxHeaderLength(const SfxTexts& texts);

// Whether every text fits its length byte (at most 255 bytes in Windows-1252).
bool sfxTextsFit(const SfxTexts& texts);

// For each text that holds characters Windows-1252 lacks (which the block stores as "?", so that
// the installer shows "?" in their place), a warning that names the text and those characters.
// Empty when every character fits.
QStringList sfxCodePageWarnings(const SfxTexts& texts);

// The block, or nullopt when a text does not fit its length byte.
std::optional<QByteArray> buildSfxHeader(const SfxTexts& texts, quint8 flags);

}  // namespace ostrune
