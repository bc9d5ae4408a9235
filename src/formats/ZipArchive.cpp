#include "formats/ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>

#include "formats/ByteReader.h"
#include "formats/ByteSource.h"
#include "formats/FormatError.h"
#include "formats/TextEncoding.h"
#include "formats/ZipLayout.h"

namespace ostrune::formats {

namespace {

// A directory larger than this is no package of files for a map; reading it would only tie
// up memory.
constexpr std::uint64_t MaxDirectorySize = 64u << 20;
constexpr std::size_t BlockSize = 64 * 1024;

const char* const DamagedArchive = "the archive is damaged";
const char* const Zip64Archive =
    "the archive uses Zip64 records (4 GB or more, or more than 65,535 files), which this "
    "program cannot read";

std::optional<std::int64_t> extendedTime(const ByteReader& extra) {
  std::int64_t at = 0;
  while (extra.holds(at, 4)) {
    const std::uint16_t id = extra.u16le(at);
    const std::uint16_t size = extra.u16le(at + 2);
    at += 4;
    if (!extra.holds(at, size)) {
      break;
    }
    if (id == ZipLayout::ExtendedTimestampId && size >= 5 && (extra.u8(at) & 1) != 0) {
      return extra.i32le(at + 1);
    }
    at += size;
  }
  return std::nullopt;
}

// Names flagged as UTF-8 are UTF-8; writers that set no flag often store UTF-8 all the same,
// and a real code-page 437 name with a byte above 0x7F is hardly ever valid UTF-8. A name
// flagged as UTF-8 that is not valid UTF-8 is read as code page 437 rather than dropped.
std::string decodeName(const std::string& raw) {
  return isValidUtf8(raw) ? raw : cp437ToUtf8(raw);
}

}  // namespace

ZipArchive::ZipArchive(ByteSource& source, std::uint64_t start, bool whole)
    : source_(source), start_(start) {
  if (start > source.size()) {
    throw FormatError("the archive is missing");
  }
  findEnd(whole);
  readDirectory(whole);
}

void ZipArchive::findEnd(bool whole) {
  using namespace ZipLayout;
  const std::uint64_t size = source_.size();
  if (size - start_ < EndRecordSize) {
    throw FormatError(whole ? "the archive is cut short" : "the archive is missing");
  }
  const std::uint64_t lowest = std::max<std::uint64_t>(
      start_,
      size - EndRecordSize > MaxCommentLength ? size - EndRecordSize - MaxCommentLength : 0);
  std::vector<std::uint8_t> tailBytes(static_cast<std::size_t>(size - lowest));
  source_.readExact(lowest, tailBytes.data(), tailBytes.size(), "the archive's end");
  const ByteReader tail(tailBytes);
  for (std::int64_t at = static_cast<std::int64_t>(tailBytes.size() - EndRecordSize) + 1;
       at-- > 0;) {
    if (tail.u32le(at) != EndSignature) {
      continue;
    }
    const ByteReader end(tail.bytes(at, EndRecordSize));
    const std::uint64_t position = lowest + static_cast<std::uint64_t>(at);
    const std::uint64_t comment = end.u16le(EndCommentLength);
    const std::uint64_t after = size - position - EndRecordSize;
    if (whole ? comment != after : comment > after) {
      continue;
    }
    const std::uint64_t directorySize = end.u32le(EndDirectorySize);
    const std::uint64_t directoryOffset = end.u32le(EndDirectoryOffset);
    const std::uint16_t entries = end.u16le(EndEntryCount);
    if (directorySize > position - start_) {
      continue;
    }
    if (end.u16le(EndDisk) != 0 || end.u16le(EndDirectoryDisk) != 0 ||
        end.u16le(EndDiskEntryCount) != entries) {
      throw UnsupportedFormat(
          "the archive is split over several files, which this program cannot read");
    }
    if (position - start_ >= Zip64LocatorSize) {
      std::uint8_t locator[4];
      source_.readExact(position - Zip64LocatorSize, locator, 4, "the archive's end");
      if (ByteReader(locator, sizeof locator).u32le(0) == Zip64LocatorSignature) {
        throw FormatError(Zip64Archive);
      }
    }
    if (directoryOffset == Zip64Marker || entries == Zip64Marker16) {
      throw FormatError(Zip64Archive);
    }
    directoryStart_ = position - directorySize;
    if (directoryOffset > directoryStart_) {
      // The directory would lie after where it ends: bytes in front of it are missing.
      throw FormatError(DamagedArchive);
    }
    shift_ = directoryStart_ - directoryOffset;
    directorySize_ = directorySize;
    entryCount_ = entries;
    return;
  }
  throw FormatError(whole ? "the archive is cut short or damaged: its end record is missing"
                          : "the archive's end record is missing");
}

void ZipArchive::readDirectory(bool whole) {
  using namespace ZipLayout;
  if (directorySize_ > MaxDirectorySize) {
    throw FormatError("the archive's directory is too large");
  }
  std::vector<std::uint8_t> directoryBytes(static_cast<std::size_t>(directorySize_));
  source_.readExact(directoryStart_, directoryBytes.data(), directoryBytes.size(),
                    "the archive's directory");
  const ByteReader directory(directoryBytes);
  std::int64_t at = 0;
  entries_.reserve(static_cast<std::size_t>(entryCount_));
  for (std::uint64_t i = 0; i < entryCount_; ++i) {
    if (!directory.holds(at, CentralHeaderSize) || directory.u32le(at) != CentralSignature) {
      throw FormatError("the archive's directory is damaged");
    }
    const ByteReader header(directory.bytes(at, CentralHeaderSize));
    const std::uint16_t nameLength = header.u16le(CentralNameLength);
    const std::uint16_t extraLength = header.u16le(CentralExtraLength);
    const std::uint16_t commentLength = header.u16le(CentralCommentLength);
    if (!directory.holds(at + CentralHeaderSize, nameLength + extraLength + commentLength)) {
      throw FormatError("the archive's directory is damaged");
    }
    ZipEntry entry;
    entry.flags = header.u16le(CentralFlags);
    entry.method = header.u16le(CentralMethod);
    entry.dosTime = header.u16le(CentralTime);
    entry.dosDate = header.u16le(CentralDate);
    entry.crc = header.u32le(CentralCrc);
    const std::uint32_t compressed = header.u32le(CentralCompressedSize);
    const std::uint32_t size = header.u32le(CentralUncompressedSize);
    const std::uint32_t local = header.u32le(CentralLocalHeaderOffset);
    if (compressed == Zip64Marker || size == Zip64Marker || local == Zip64Marker) {
      throw FormatError(Zip64Archive);
    }
    entry.compressedSize = compressed;
    entry.size = size;
    entry.localHeader = local + shift_;
    if (entry.localHeader < start_ || entry.localHeader > directoryStart_ ||
        directoryStart_ - entry.localHeader < LocalHeaderSize) {
      throw FormatError("the archive's directory is damaged");
    }
    entry.name = decodeName(std::string(directory.bytes(at + CentralHeaderSize, nameLength)));
    entry.unixTime =
        extendedTime(ByteReader(directory.bytes(at + CentralHeaderSize + nameLength, extraLength)));
    totalSize_ += entry.size;
    entries_.push_back(std::move(entry));
    at += CentralHeaderSize + nameLength + extraLength + commentLength;
  }
  if (whole && static_cast<std::uint64_t>(at) != directoryBytes.size()) {
    throw FormatError("the archive's directory is damaged");
  }
}

std::uint64_t ZipArchive::dataOffset(const ZipEntry& entry) const {
  using namespace ZipLayout;
  std::uint8_t localBytes[LocalHeaderSize];
  source_.readExact(entry.localHeader, localBytes, sizeof localBytes, "the file's header");
  const ByteReader local(localBytes, sizeof localBytes);
  if (local.u32le(0) != LocalSignature) {
    throw FormatError("the file's header is damaged");
  }
  const std::uint64_t data = entry.localHeader + LocalHeaderSize + local.u16le(LocalNameLength) +
                             local.u16le(LocalExtraLength);
  if (data > directoryStart_ || directoryStart_ - data < entry.compressedSize) {
    throw FormatError("the file's data is cut short");
  }
  return data;
}

void ZipArchive::readEntry(const ZipEntry& entry, const Sink& sink) const {
  if ((entry.flags & ZipEntry::Encrypted) != 0) {
    throw UnsupportedFormat("it is encrypted, which this program cannot extract");
  }
  if (entry.method != ZipEntry::Stored && entry.method != ZipEntry::Deflated) {
    throw UnsupportedFormat("it is compressed with method " + std::to_string(entry.method) +
                            ", which this program cannot extract");
  }
  if (entry.method == ZipEntry::Stored && entry.compressedSize != entry.size) {
    throw FormatError("its data is damaged (its sizes differ)");
  }
  std::uint64_t position = dataOffset(entry);
  std::uint64_t left = entry.compressedSize;
  std::uint64_t produced = 0;
  uLong crc = crc32(0, nullptr, 0);
  std::vector<std::uint8_t> input(BlockSize);
  const auto deliver = [&](const std::uint8_t* data, std::size_t size) {
    produced += size;
    if (produced > entry.size) {
      throw FormatError("its data is damaged (it holds more bytes than recorded)");
    }
    crc = crc32(crc, data, static_cast<uInt>(size));
    sink(data, size);
  };

  if (entry.method == ZipEntry::Stored) {
    while (left > 0) {
      const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(left, BlockSize));
      source_.readExact(position, input.data(), count, "the file's data");
      deliver(input.data(), count);
      position += count;
      left -= count;
    }
  } else {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
      throw FormatError("there is not enough memory to inflate it");
    }
    const std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&stream, inflateEnd);
    std::vector<std::uint8_t> output(BlockSize);
    int status = Z_OK;
    while (status != Z_STREAM_END) {
      if (stream.avail_in == 0) {
        if (left == 0) {
          throw FormatError("its compressed data is cut short");
        }
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, BlockSize));
        source_.readExact(position, input.data(), count, "the file's data");
        position += count;
        left -= count;
        stream.next_in = input.data();
        stream.avail_in = static_cast<uInt>(count);
      }
      stream.next_out = output.data();
      stream.avail_out = static_cast<uInt>(output.size());
      status = inflate(&stream, Z_NO_FLUSH);
      if (status == Z_MEM_ERROR) {
        throw FormatError("there is not enough memory to inflate it");
      }
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
        throw FormatError("its compressed data is damaged");
      }
      deliver(output.data(), output.size() - stream.avail_out);
    }
  }
  if (produced != entry.size) {
    throw FormatError("its data is damaged (it holds fewer bytes than recorded)");
  }
  if (crc != entry.crc) {
    throw FormatError("its data is damaged (the CRC does not match)");
  }
}

void ZipArchive::verify(const std::function<void(std::uint64_t done)>& onBytes) const {
  std::uint64_t done = 0;
  for (const ZipEntry& entry : entries_) {
    if (entry.isDirectory()) {
      continue;
    }
    try {
      readEntry(entry, [&](const std::uint8_t*, std::size_t size) {
        done += size;
        if (onBytes) {
          onBytes(done);
        }
      });
    } catch (const UnsupportedFormat& e) {
      throw UnsupportedFormat(entry.name + ": " + e.what());
    } catch (const FormatError& e) {
      throw FormatError(entry.name + ": " + e.what());
    }
  }
}

}  // namespace ostrune::formats
