#pragma once

#include <QByteArray>
#include <cstdint>

namespace ostrune::test {

// Lays out a self-extracting program as the writer does: the stub, the settings block, and the
// zip archive with the local-header offsets of its central directory and the directory offset
// of its end record moved by the length of what stands in front of it.
struct SfxProgramBuilder {
  std::uint8_t flags = 0;
  QByteArray caption = "Install Kingpin Map";  // Windows-1252 bytes, each at most 255
  QByteArray defaultDir;
  QByteArray commandLine;
  QByteArray message;  // with its kind prefix (1 or 2) when there is one

  // "MPV", flags, 0, 1, the 16-bit length, the four texts with their length bytes, zero
  // filling to a multiple of 4.
  QByteArray settingsBlock() const;
  QByteArray build(const QByteArray& stub, const QByteArray& zip) const;

  // A zip archive with its offsets moved by shift (an archive that ends with its end record
  // and no comment).
  static QByteArray shiftOffsets(QByteArray zip, std::uint32_t shift);
};

}  // namespace ostrune::test
