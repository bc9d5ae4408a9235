#pragma once

#include <QByteArray>
#include <cstdint>

namespace ostrune::test {

// The settings block that stands between the stub and the archive of a self-extracting program,
// made of any bytes a test chooses, for the stub's reader of it (the writer's block holds only
// what the writer can produce).
struct SfxHeaderBuilder {
  std::uint8_t flags = 0;
  QByteArray caption = "Install Kingpin Map";  // Windows-1252 bytes, each at most 255
  QByteArray defaultDir;
  QByteArray commandLine;
  QByteArray message;  // with its kind prefix (1 or 2) when there is one

  // "MPV", flags, 0, 1, the 16-bit length, the four texts with their length bytes, zero
  // filling to a multiple of 4.
  QByteArray settingsBlock() const;
};

}  // namespace ostrune::test
