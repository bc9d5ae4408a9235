#include "zipengine/ArchiveLayout.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace ostrune::zipengine {

namespace {

// A central directory larger than this is not read: the bytes in front are then taken as 0.
constexpr std::uint64_t largestDirectory = 256u << 20;

using Bytes = std::vector<std::uint8_t>;

// Little-endian values inside bytes; nothing when they do not lie whole inside them.
std::optional<std::uint64_t> value(const Bytes& bytes, std::size_t at, std::size_t width) {
  if (at > bytes.size() || width > bytes.size() - at) {
    return std::nullopt;
  }
  std::uint64_t result = 0;
  for (std::size_t i = width; i > 0; --i) {
    result = (result << 8) | bytes[at + i - 1];
  }
  return result;
}

std::optional<Bytes> readBytes(const ReadAt& readAt, std::uint64_t fileSize, std::uint64_t offset,
                               std::uint64_t size) {
  if (offset > fileSize || size > fileSize - offset) {
    return std::nullopt;
  }
  Bytes bytes(static_cast<std::size_t>(size));
  if (size > 0 && !readAt(offset, bytes.data(), bytes.size())) {
    return std::nullopt;
  }
  return bytes;
}

struct Directory {
  std::uint64_t entries = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
};

// The central directory as the end record (and its Zip64 form) gives it.
std::optional<Directory> findDirectory(std::uint64_t fileSize, const ReadAt& readAt) {
  using namespace ZipLayout;
  const std::uint64_t tailSize = std::min<std::uint64_t>(fileSize, EndSize + MaxCommentLength);
  const std::optional<Bytes> tail = readBytes(readAt, fileSize, fileSize - tailSize, tailSize);
  if (!tail || tail->size() < EndSize) {
    return std::nullopt;
  }
  // The last end record whose comment reaches the end of the file, or else the last one.
  std::optional<std::size_t> end;
  for (std::size_t at = tail->size() - EndSize + 1; at-- > 0;) {
    if (value(*tail, at, 4) != EndSignature) {
      continue;
    }
    if (!end) {
      end = at;
    }
    if (at + EndSize + *value(*tail, at + EndCommentLength, 2) == tail->size()) {
      end = at;
      break;
    }
  }
  if (!end) {
    return std::nullopt;
  }
  Directory directory{*value(*tail, *end + EndEntries, 2),
                      *value(*tail, *end + EndDirectorySize, 4),
                      *value(*tail, *end + EndDirectoryOffset, 4)};
  if (directory.entries != 0xFFFF && directory.size != 0xFFFFFFFF &&
      directory.offset != 0xFFFFFFFF) {
    return directory;
  }
  // Zip64: the locator stands right in front of the end record.
  const std::uint64_t endAt = fileSize - tailSize + *end;
  if (endAt < Zip64LocatorSize) {
    return std::nullopt;
  }
  const std::optional<Bytes> locator =
      readBytes(readAt, fileSize, endAt - Zip64LocatorSize, Zip64LocatorSize);
  if (!locator || value(*locator, 0, 4) != Zip64LocatorSignature) {
    return std::nullopt;
  }
  const std::optional<Bytes> zip64End =
      readBytes(readAt, fileSize, *value(*locator, Zip64LocatorEndOffset, 8), Zip64EndSize);
  if (!zip64End || value(*zip64End, 0, 4) != Zip64EndSignature) {
    return std::nullopt;
  }
  return Directory{*value(*zip64End, Zip64EndEntries, 8),
                   *value(*zip64End, Zip64EndDirectorySize, 8),
                   *value(*zip64End, Zip64EndDirectoryOffset, 8)};
}

// The local header offset of one central directory header at `at`, and where the next begins.
std::optional<std::pair<std::uint64_t, std::size_t>> headerOffset(const Bytes& directory,
                                                                  std::size_t at) {
  using namespace ZipLayout;
  if (value(directory, at, 4) != HeaderSignature) {
    return std::nullopt;
  }
  const auto nameLength = value(directory, at + HeaderNameLength, 2);
  const auto extraLength = value(directory, at + HeaderExtraLength, 2);
  const auto commentLength = value(directory, at + HeaderCommentLength, 2);
  const auto offset = value(directory, at + HeaderLocalOffset, 4);
  if (!nameLength || !extraLength || !commentLength || !offset) {
    return std::nullopt;
  }
  const std::size_t extraAt = at + HeaderSize + *nameLength;
  const std::size_t next = extraAt + *extraLength + *commentLength;
  if (next > directory.size()) {
    return std::nullopt;
  }
  std::uint64_t local = *offset;
  if (local == 0xFFFFFFFF) {
    // The Zip64 extra field holds, in this order, the sizes that did not fit and the offset.
    std::size_t field = 0;
    for (std::size_t e = extraAt; e + 4 <= extraAt + *extraLength;) {
      const std::uint64_t id = *value(directory, e, 2);
      const std::uint64_t length = *value(directory, e + 2, 2);
      if (id == Zip64ExtraId) {
        field = e + 4;
        break;
      }
      e += 4 + length;
    }
    if (field == 0) {
      return std::nullopt;
    }
    for (const std::size_t sizeField : {HeaderUncompressedSize, HeaderCompressedSize}) {
      if (value(directory, at + sizeField, 4) == 0xFFFFFFFF) {
        field += 8;
      }
    }
    const auto wide =
        field + 8 <= extraAt + *extraLength ? value(directory, field, 8) : std::nullopt;
    if (!wide) {
      return std::nullopt;
    }
    local = *wide;
  }
  return std::make_pair(local, next);
}

}  // namespace

std::uint64_t dataInFront(std::uint64_t fileSize, const ReadAt& readAt) {
  const std::optional<Directory> directory = findDirectory(fileSize, readAt);
  if (!directory || directory->offset > fileSize || directory->size > largestDirectory) {
    return 0;
  }
  if (directory->entries == 0) {
    return directory->offset;
  }
  const std::optional<Bytes> headers =
      readBytes(readAt, fileSize, directory->offset, directory->size);
  if (!headers) {
    return 0;
  }
  std::uint64_t first = directory->offset;
  std::size_t at = 0;
  for (std::uint64_t i = 0; i < directory->entries; ++i) {
    const auto header = headerOffset(*headers, at);
    if (!header) {
      return 0;
    }
    first = std::min(first, header->first);
    at = header->second;
  }
  return first;
}

}  // namespace ostrune::zipengine
