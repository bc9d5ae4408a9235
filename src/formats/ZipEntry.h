#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "formats/ZipLayout.h"

namespace ostrune::formats {

// One entry of the archive's central directory.
struct ZipEntry {
  static constexpr std::uint16_t Encrypted = ZipLayout::FlagEncrypted;
  static constexpr std::uint16_t Utf8Name = ZipLayout::FlagUtf8;
  static constexpr std::uint16_t Stored = ZipLayout::MethodStored;
  static constexpr std::uint16_t Deflated = ZipLayout::MethodDeflated;

  std::string name;  // UTF-8, as stored: separators and all
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t dosTime = 0;
  std::uint16_t dosDate = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t localHeader = 0;         // position in the whole program file
  std::optional<std::int64_t> unixTime;  // the extended timestamp's, when the entry has one

  // The entry's record as it stands in the central directory: its 46 fixed bytes, its name,
  // extra field and comment as stored, and the local header's offset as recorded (from the
  // Zip64 extra field when the header holds its marker), before any shift.
  std::string header;
  std::string rawName;
  std::string extra;
  std::string rawComment;
  std::uint64_t recordedLocalHeader = 0;

  bool isDirectory() const { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }
  // The modification time to give the extracted file, in seconds since 1970 (UTC).
  std::optional<std::int64_t> modified() const;
};

}  // namespace ostrune::formats
