// Finding what stands in front of a zip archive's first entry, on archives built byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zipengine/ArchiveLayout.h"

namespace ostrune::zipengine {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put(Bytes& bytes, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) {
    bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
}

// An archive's directory and end, with the given bytes in front of them standing for the
// program and the entries' data. Each entry gives its local header offset. In the Zip64 form
// the offsets stand in Zip64 extra fields and the end has its Zip64 records too, as for an
// archive of more than 4 GB.
Bytes archive(std::size_t inFront, const std::vector<std::uint64_t>& offsets,
              const std::string& comment = {}, bool zip64 = false) {
  Bytes bytes(inFront, 0xAA);
  const std::uint64_t directoryAt = bytes.size();
  for (std::uint64_t offset : offsets) {
    const bool wide = zip64;
    put(bytes, ZipLayout::HeaderSignature, 4);
    bytes.resize(bytes.size() + 12, 0);  // versions, flags, method, time, date
    put(bytes, 0, 4);                    // CRC
    put(bytes, 1, 4);                    // compressed size
    put(bytes, 1, 4);                    // uncompressed size
    put(bytes, 1, 2);                    // name length
    put(bytes, wide ? 12 : 0, 2);        // extra length
    bytes.resize(bytes.size() + 10, 0);  // comment length, disk, attributes
    put(bytes, wide ? 0xFFFFFFFFu : offset, 4);
    bytes.push_back('a');
    if (wide) {
      put(bytes, ZipLayout::Zip64ExtraId, 2);
      put(bytes, 8, 2);
      put(bytes, offset, 8);
    }
  }
  const std::uint64_t directorySize = bytes.size() - directoryAt;
  if (zip64) {
    const std::uint64_t zip64EndAt = bytes.size();
    put(bytes, ZipLayout::Zip64EndSignature, 4);
    bytes.resize(bytes.size() + 28, 0);
    put(bytes, offsets.size(), 8);
    put(bytes, directorySize, 8);
    put(bytes, directoryAt, 8);
    put(bytes, ZipLayout::Zip64LocatorSignature, 4);
    put(bytes, 0, 4);
    put(bytes, zip64EndAt, 8);
    put(bytes, 1, 4);
  }
  put(bytes, ZipLayout::EndSignature, 4);
  put(bytes, 0, 4);
  put(bytes, zip64 ? 0xFFFF : offsets.size(), 2);
  put(bytes, zip64 ? 0xFFFF : offsets.size(), 2);
  put(bytes, zip64 ? 0xFFFFFFFFu : directorySize, 4);
  put(bytes, zip64 ? 0xFFFFFFFFu : directoryAt, 4);
  put(bytes, comment.size(), 2);
  bytes.insert(bytes.end(), comment.begin(), comment.end());
  return bytes;
}

std::uint64_t inFront(const Bytes& bytes) {
  return dataInFront(bytes.size(), [&](std::uint64_t offset, void* buffer, std::size_t size) {
    if (offset > bytes.size() || size > bytes.size() - offset) {
      ADD_FAILURE() << "read outside the file";
      return false;
    }
    std::memcpy(buffer, bytes.data() + offset, size);
    return true;
  });
}

TEST(ArchiveLayoutTest, FindsTheBytesInFrontOfTheFirstEntry) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::uint64_t expected;
  };
  const std::string fakeEnd = "PK\x05\x06 inside the comment";
  const Case cases[] = {
      {"plain archive", archive(300, {0, 120, 200}), 0},
      {"plain archive, entries out of order", archive(300, {120, 40, 200}), 40},
      {"program in front", archive(5300, {5000, 5120}), 5000},
      {"entries out of order", archive(5300, {5120, 5000}), 5000},
      {"no entries: the directory's place", archive(4096, {}), 4096},
      {"a comment that holds an end signature", archive(900, {800}, fakeEnd), 800},
      {"Zip64 offsets", archive(5300, {5120, 5000}, {}, true), 5000},
      {"Zip64 without entries", archive(700, {}, {}, true), 700},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(inFront(c.bytes), c.expected) << c.name;
  }
}

TEST(ArchiveLayoutTest, WhatIsNoArchiveHasNothingInFront) {
  Bytes cut = archive(5300, {5000});
  cut.erase(cut.begin() + 5310, cut.begin() + 5320);  // a header cut short
  Bytes noEnd(70000, 0);
  Bytes directoryOutside = archive(100, {50});
  directoryOutside[directoryOutside.size() - 6] = 0xFF;  // the directory's offset, past the end
  for (const Bytes& bytes : {cut, noEnd, Bytes{}, Bytes{'P', 'K', 5, 6}, directoryOutside}) {
    EXPECT_EQ(inFront(bytes), 0u);
  }
}

}  // namespace
}  // namespace ostrune::zipengine
