#include "formats/ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
const char* const DamagedDirectory = "the archive's directory is damaged";

using Kind = ZipError::Kind;

// Reads exactly length bytes at offset; a source that cannot give them is Unreadable.
void readRecord(ByteSource& source, std::uint64_t offset, std::uint8_t* out, std::size_t length,
                const char* what) {
  try {
    source.readExact(offset, out, length, what);
  } catch (const ZipError&) {
    throw;
  } catch (const FormatError& e) {
    throw ZipError(Kind::Unreadable, e.what());
  }
}

// Whether an end record stands in the tail at at (a position of tail, which begins at lowest in
// the source) that fits the source, whose comment reaches over the end record chosen at chosen,
// and that has a central directory right in front of it. Such a record makes the chosen one a
// record hidden in another archive's comment: readers that search from the other side, or that
// ask the comment to reach exactly to the end, take the other archive, so nobody can tell which
// files the archive holds.
bool hidesChosenRecord(ByteSource& source, const ByteReader& tail, std::uint64_t lowest,
                       std::int64_t at, std::uint64_t chosen) {
  using namespace ZipLayout;
  const std::uint64_t position = lowest + static_cast<std::uint64_t>(at);
  const ByteReader record(tail.bytes(at, EndRecordSize));
  const std::uint64_t comment = record.u16le(EndCommentLength);
  const std::uint64_t directorySize = record.u32le(EndDirectorySize);
  if (position + EndRecordSize + comment <= chosen ||
      comment > source.size() - position - EndRecordSize || directorySize < CentralHeaderSize ||
      directorySize > position) {
    return false;
  }
  std::uint8_t signature[4];
  source.readExact(position - directorySize, signature, sizeof signature, "the archive's end");
  return ByteReader(signature, sizeof signature).u32le(0) == CentralSignature;
}

// Hands the fields of an entry's extra data to found (its id and its bytes), in order, until
// found takes one (returns true); a field that runs past the data ends the walk. Whether one was
// taken.
template <typename Found>
bool takeExtraField(const ByteReader& extra, Found found) {
  std::int64_t at = 0;
  while (extra.holds(at, 4)) {
    const std::uint16_t id = extra.u16le(at);
    const std::uint16_t size = extra.u16le(at + 2);
    at += 4;
    if (!extra.holds(at, size)) {
      return false;
    }
    if (found(id, ByteReader(extra.bytes(at, size)))) {
      return true;
    }
    at += size;
  }
  return false;
}

std::optional<std::int64_t> extendedTime(const ByteReader& extra) {
  std::optional<std::int64_t> time;
  takeExtraField(extra, [&time](std::uint16_t id, const ByteReader& field) {
    if (id != ZipLayout::ExtendedTimestampId || field.size() < 5 || (field.u8(0) & 1) == 0) {
      return false;
    }
    time = field.i32le(1);
    return true;
  });
  return time;
}

// Names flagged as UTF-8 are UTF-8; writers that set no flag often store UTF-8 all the same,
// and a real code-page 437 name with a byte above 0x7F is hardly ever valid UTF-8. A name
// flagged as UTF-8 that is not valid UTF-8 is read as code page 437 rather than dropped.
std::string decodeName(const std::string& raw) {
  return isValidUtf8(raw) ? raw : cp437ToUtf8(raw);
}

// The values of a central directory header that did not fit its 32-bit fields, from its Zip64
// extra field, which holds, in this order, only those that overflowed. False when one is
// missing there.
bool readZip64Values(const ByteReader& extra, std::uint64_t& size, std::uint64_t& compressed,
                     std::uint64_t& local) {
  using namespace ZipLayout;
  bool complete = false;
  takeExtraField(extra, [&](std::uint16_t id, const ByteReader& values) {
    if (id != Zip64ExtraId) {
      return false;
    }
    std::int64_t at = 0;
    complete = true;
    for (std::uint64_t* value : {&size, &compressed, &local}) {
      if (*value != Zip64Marker) {
        continue;
      }
      if (!values.holds(at, 8)) {
        complete = false;
        break;
      }
      *value = values.u64le(at);
      at += 8;
    }
    return true;
  });
  return complete;
}

// The Zip64 end record in front of the locator that ends at locatorEnd (where the end record
// begins): right in front of the locator, or where the locator says it is; it must end at the
// locator. False when there is none that fits.
bool readZip64End(ByteSource& source, const ZipReading& reading, std::uint64_t locatorEnd,
                  ZipEnd& end) {
  using namespace ZipLayout;
  const std::uint64_t locatorAt = locatorEnd - Zip64LocatorSize;
  std::uint8_t locatorBytes[Zip64LocatorSize];
  readRecord(source, locatorAt, locatorBytes, sizeof locatorBytes, "the archive's end");
  const ByteReader locator(locatorBytes, sizeof locatorBytes);
  if (locator.u32le(0) != Zip64LocatorSignature) {
    return false;
  }
  if (locatorAt - reading.start < Zip64EndRecordSize) {
    return false;
  }
  const std::uint64_t behind = locatorAt - Zip64EndRecordSize;
  const std::uint64_t stated = locator.u64le(Zip64LocatorRecordOffset);
  for (const std::uint64_t candidate : {behind, stated}) {
    if (candidate < reading.start || candidate > behind) {
      continue;
    }
    std::uint8_t recordBytes[Zip64EndRecordSize];
    readRecord(source, candidate, recordBytes, sizeof recordBytes, "the archive's end");
    const ByteReader record(recordBytes, sizeof recordBytes);
    // The record's length field counts what follows its first 12 bytes.
    if (record.u32le(0) != Zip64EndSignature ||
        record.u64le(Zip64EndRecordLength) != locatorAt - candidate - 12) {
      continue;
    }
    if (reading.checkEntries &&
        (locator.u32le(4) != 0 || locator.u32le(16) > 1 || record.u32le(16) != 0 ||
         record.u32le(20) != 0 || record.u64le(24) != record.u64le(Zip64EndEntryCount))) {
      throw ZipError(Kind::Unsupported,
                     "the archive is split over several files, which this program cannot read");
    }
    end.zip64 = true;
    end.zip64Position = candidate;
    end.entryCount = record.u64le(Zip64EndEntryCount);
    end.directorySize = record.u64le(Zip64EndDirectorySize);
    end.directoryOffset = record.u64le(Zip64EndDirectoryOffset);
    return true;
  }
  return false;
}

}  // namespace

ZipArchive::ZipArchive(ByteSource& source, std::uint64_t start, bool whole)
    : ZipArchive(source, ZipReading{start, whole, true}) {}

ZipArchive::ZipArchive(ByteSource& source, const ZipReading& reading)
    : source_(source), reading_(reading), end_(readEnd(source, reading)) {
  // Room for as many entries as a directory that is read can hold: the end records' counts are
  // the archive's word, and a directory too large is refused by the reading.
  entries_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
      end_.entryCount,
      std::min(end_.directorySize, MaxDirectorySize) / ZipLayout::CentralHeaderSize)));
  readEntries(source, end_, reading, [this](ZipEntry&& entry) {
    totalSize_ += entry.size;
    entries_.push_back(std::move(entry));
  });
  if (reading.checkEntries) {
    refuseSharedData();
  }
}

void ZipArchive::refuseSharedData() const {
  // Entries whose records overlap share their data: one deflated map named by thousands of
  // entries makes an archive of a few megabytes extract to terabytes. No writer lays files so.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;  // local header, past the data
  spans.reserve(entries_.size());
  for (const ZipEntry& entry : entries_) {
    spans.emplace_back(entry.localHeader,
                       entry.localHeader + ZipLayout::LocalHeaderSize + entry.compressedSize);
  }
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].first < spans[i - 1].second) {
      throw ZipError(Kind::Damaged, "the archive is damaged: two of its files share their data");
    }
  }
}

ZipEnd ZipArchive::readEnd(ByteSource& source, const ZipReading& reading) {
  using namespace ZipLayout;
  const std::uint64_t size = source.size();
  const std::uint64_t start = reading.start;
  if (start > size) {
    throw ZipError(Kind::Missing, "the archive is missing");
  }
  if (size - start < EndRecordSize) {
    throw ZipError(Kind::Missing,
                   reading.whole ? "the archive is cut short" : "the archive is missing");
  }
  const std::uint64_t lowest = std::max<std::uint64_t>(
      start, size - EndRecordSize > MaxCommentLength ? size - EndRecordSize - MaxCommentLength : 0);
  std::vector<std::uint8_t> tailBytes(static_cast<std::size_t>(size - lowest));
  readRecord(source, lowest, tailBytes.data(), tailBytes.size(), "the archive's end");
  const ByteReader tail(tailBytes);
  for (std::int64_t at = static_cast<std::int64_t>(tailBytes.size() - EndRecordSize) + 1;
       at-- > 0;) {
    if (tail.u32le(at) != EndSignature) {
      continue;
    }
    const ByteReader record(tail.bytes(at, EndRecordSize));
    ZipEnd end;
    end.sourceSize = size;
    end.position = lowest + static_cast<std::uint64_t>(at);
    const std::uint64_t comment = record.u16le(EndCommentLength);
    const std::uint64_t after = size - end.position - EndRecordSize;
    if (reading.whole ? comment != after : comment > after) {
      continue;
    }
    end.entryCount = record.u16le(EndEntryCount);
    end.directorySize = record.u32le(EndDirectorySize);
    end.directoryOffset = record.u32le(EndDirectoryOffset);
    // A locator in front of the end record points to the Zip64 end record, whose values count.
    if (end.position - start >= Zip64LocatorSize &&
        !readZip64End(source, reading, end.position, end) &&
        (end.entryCount == Zip64Marker16 || end.directorySize == Zip64Marker ||
         end.directoryOffset == Zip64Marker)) {
      continue;  // it says its values stand in Zip64 records, which are not there
    }
    if (end.directorySize > end.directoryEnd() - start) {
      continue;  // the directory would begin in front of the archive
    }
    const std::uint16_t disk = record.u16le(EndDisk);
    const std::uint16_t directoryDisk = record.u16le(EndDirectoryDisk);
    if (reading.checkEntries && !end.zip64 &&
        (disk != 0 || directoryDisk != 0 || record.u16le(EndDiskEntryCount) != end.entryCount)) {
      throw ZipError(Kind::Unsupported,
                     "the archive is split over several files, which this program cannot read");
    }
    end.directoryStart = end.directoryEnd() - end.directorySize;
    if (reading.checkEntries && end.directoryOffset > end.directoryStart) {
      // The directory would lie after where it ends: bytes in front of it are missing.
      throw ZipError(Kind::Damaged, DamagedArchive);
    }
    for (std::int64_t earlier = at; earlier-- > 0;) {
      if (tail.u32le(earlier) == EndSignature &&
          hidesChosenRecord(source, tail, lowest, earlier, end.position)) {
        throw ZipError(Kind::Damaged,
                       "the archive is damaged: its comment hides another end record");
      }
    }
    end.record = std::string(tail.bytes(at, EndRecordSize));
    end.comment = std::string(tail.bytes(at + EndRecordSize, static_cast<std::int64_t>(comment)));
    end.archiveEnd = end.position + EndRecordSize + comment;
    if (const std::uint64_t rest = after - comment; rest > 0) {
      // Some writers pad an archive with zeros to a whole number of 512-byte blocks.
      const std::string_view trailer = tail.bytes(
          at + EndRecordSize + static_cast<std::int64_t>(comment), static_cast<std::int64_t>(rest));
      end.foreignTrailer = size % 512 != 0 || rest >= 512 ||
                           trailer.find_first_not_of('\0') != std::string_view::npos;
    }
    return end;
  }
  throw ZipError(Kind::NoEndRecord, reading.whole
                                        ? "the archive is cut short or damaged: its end record "
                                          "is missing"
                                        : "the archive's end record is missing");
}

std::uint64_t ZipArchive::shiftOf(const ZipEnd& end) {
  return end.directoryOffset <= end.directoryStart ? end.directoryStart - end.directoryOffset : 0;
}

void ZipArchive::readEntries(ByteSource& source, const ZipEnd& end, const ZipReading& reading,
                             const std::function<void(ZipEntry&& entry)>& onEntry) {
  using namespace ZipLayout;
  if (end.directorySize > MaxDirectorySize) {
    throw ZipError(Kind::Unsupported, "the archive's directory is too large");
  }
  std::vector<std::uint8_t> directoryBytes(static_cast<std::size_t>(end.directorySize));
  readRecord(source, end.directoryStart, directoryBytes.data(), directoryBytes.size(),
             "the archive's directory");
  const ByteReader directory(directoryBytes);
  const std::uint64_t shift = shiftOf(end);
  std::int64_t at = 0;
  for (std::uint64_t i = 0; i < end.entryCount; ++i) {
    if (!directory.holds(at, CentralHeaderSize)) {
      throw ZipError(Kind::HeaderCut, DamagedDirectory);
    }
    if (directory.u32le(at) != CentralSignature) {
      throw ZipError(Kind::HeaderSignature, DamagedDirectory);
    }
    const ByteReader header(directory.bytes(at, CentralHeaderSize));
    const std::int64_t nameAt = at + CentralHeaderSize;
    const std::int64_t extraAt = nameAt + header.u16le(CentralNameLength);
    const std::int64_t commentAt = extraAt + header.u16le(CentralExtraLength);
    const std::int64_t next = commentAt + header.u16le(CentralCommentLength);
    if (!directory.holds(nameAt, extraAt - nameAt)) {
      throw ZipError(Kind::NameCut, DamagedDirectory);
    }
    if (!directory.holds(extraAt, commentAt - extraAt)) {
      throw ZipError(Kind::ExtraCut, DamagedDirectory);
    }
    if (!directory.holds(commentAt, next - commentAt)) {
      throw ZipError(Kind::CommentCut, DamagedDirectory);
    }
    ZipEntry entry;
    entry.header = std::string(directory.bytes(at, CentralHeaderSize));
    entry.rawName = std::string(directory.bytes(nameAt, extraAt - nameAt));
    entry.extra = std::string(directory.bytes(extraAt, commentAt - extraAt));
    entry.rawComment = std::string(directory.bytes(commentAt, next - commentAt));
    entry.flags = header.u16le(CentralFlags);
    entry.method = header.u16le(CentralMethod);
    entry.dosTime = header.u16le(CentralTime);
    entry.dosDate = header.u16le(CentralDate);
    entry.crc = header.u32le(CentralCrc);
    std::uint64_t compressed = header.u32le(CentralCompressedSize);
    std::uint64_t size = header.u32le(CentralUncompressedSize);
    std::uint64_t local = header.u32le(CentralLocalHeaderOffset);
    const ByteReader extra(entry.extra);
    if ((compressed == Zip64Marker || size == Zip64Marker || local == Zip64Marker) &&
        !readZip64Values(extra, size, compressed, local)) {
      throw ZipError(Kind::Damaged, DamagedDirectory);
    }
    entry.compressedSize = compressed;
    entry.size = size;
    entry.recordedLocalHeader = local;
    entry.localHeader = local + shift;
    if (reading.checkEntries && (local > end.directoryStart || entry.localHeader < reading.start ||
                                 entry.localHeader > end.directoryStart ||
                                 end.directoryStart - entry.localHeader < LocalHeaderSize)) {
      throw ZipError(Kind::Damaged, DamagedDirectory);
    }
    entry.name = decodeName(entry.rawName);
    entry.unixTime = extendedTime(extra);
    onEntry(std::move(entry));
    at = next;
  }
  if (reading.whole && static_cast<std::uint64_t>(at) != directoryBytes.size()) {
    throw ZipError(Kind::Damaged, DamagedDirectory);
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
  if (data > end_.directoryStart || end_.directoryStart - data < entry.compressedSize) {
    throw FormatError("the file's data is cut short");
  }
  return data;
}

void ZipArchive::readEntry(const ZipEntry& entry, const Sink& sink) const {
  if ((entry.flags & ZipEntry::Encrypted) != 0) {
    throw ZipError(Kind::Unsupported, "it is encrypted, which this program cannot extract");
  }
  if (entry.method != ZipEntry::Stored && entry.method != ZipEntry::Deflated) {
    throw ZipError(Kind::Unsupported, "it is compressed with method " +
                                          std::to_string(entry.method) +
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
    } catch (const ZipError& e) {
      throw ZipError(e.kind(), entry.name + ": " + e.what());
    } catch (const FormatError& e) {
      throw FormatError(entry.name + ": " + e.what());
    }
  }
}

}  // namespace ostrune::formats
