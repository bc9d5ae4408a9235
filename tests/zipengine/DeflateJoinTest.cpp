// Pieces compressed apart and joined into one deflate stream: what zlib inflates from the join
// is the data, byte for byte, whatever bit the pieces' last blocks end on.
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "zipengine/DeflateJoin.h"

namespace ostrune::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using zipengine::joinCrc;
using zipengine::openStreamEnd;
using zipengine::openStreamEndRoom;

Bytes compress(const std::uint8_t* data, std::size_t size, int level) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
  Bytes out(libdeflate_deflate_compress_bound(compressor, size) + openStreamEndRoom);
  out.resize(libdeflate_deflate_compress(compressor, data, size, out.data(), out.size()));
  libdeflate_free_compressor(compressor);
  return out;
}

// Inflates a raw stream that must end exactly at the end of the bytes.
Bytes inflateAll(const Bytes& stream, std::size_t expected) {
  Bytes out(expected + 1);
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
  z.next_in = const_cast<std::uint8_t*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u);
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

// Text that compresses, with runs that reach back across the pieces.
Bytes text(std::size_t size, std::uint32_t seed) {
  Bytes out;
  std::uint32_t state = seed;
  while (out.size() < size) {
    state = state * 1103515245u + 12345u;
    const std::string word = "word" + std::to_string(state >> 26) + (state & 0x100 ? " " : "\n");
    out.insert(out.end(), word.begin(), word.end());
  }
  out.resize(size);
  return out;
}

// The data compressed in pieces and joined; with emptyLast, every piece is left open and an
// empty piece ends the stream, as when a file ends before its last piece. growths, when given,
// collects how many bytes leaving a piece open added.
Bytes join(const Bytes& data, std::size_t pieceSize, int level, std::uint32_t& crc,
           bool emptyLast = false, std::set<std::size_t>* growths = nullptr) {
  Bytes stream;
  crc = 0;
  for (std::size_t at = 0; at < data.size(); at += pieceSize) {
    const std::size_t length = std::min(pieceSize, data.size() - at);
    Bytes piece = compress(data.data() + at, length, level);
    if (at + length < data.size() || emptyLast) {
      std::size_t size = piece.size();
      const std::size_t before = size;
      piece.resize(size + openStreamEndRoom);
      EXPECT_TRUE(openStreamEnd(piece.data(), size));
      if (growths != nullptr) {
        growths->insert(size - before);
      }
      piece.resize(size);
    }
    stream.insert(stream.end(), piece.begin(), piece.end());
    crc = joinCrc(crc, static_cast<std::uint32_t>(::crc32(0, data.data() + at, uInt(length))),
                  length);
  }
  if (emptyLast) {
    const Bytes end = compress(nullptr, 0, level);
    stream.insert(stream.end(), end.begin(), end.end());
  }
  return stream;
}

TEST(DeflateJoinTest, JoinedPiecesInflateToTheDataWithItsCrc) {
  const QByteArray noise = randomBytes(300000, 7);
  const Bytes random(noise.begin(), noise.end());
  struct Case {
    const char* what;
    Bytes data;
    std::size_t pieceSize;
    int level;
    bool emptyLast;
  } cases[] = {
      {"text in many small pieces", text(100000, 1), 4096, 9, false},
      {"text whose pieces hold several blocks each", text(3000000, 2), 1000000, 6, false},
      {"data that does not compress (stored blocks)", random, 65536, 9, false},
      {"pieces of one byte", text(40, 3), 1, 1, false},
      {"the strongest level", text(200000, 4), 50000, 12, false},
      {"every piece open, ended by an empty one", text(8192, 5), 4096, 9, true},
  };
  for (const Case& c : cases) {
    std::uint32_t crc = 0;
    const Bytes stream = join(c.data, c.pieceSize, c.level, crc, c.emptyLast);
    EXPECT_EQ(inflateAll(stream, c.data.size()), c.data) << c.what;
    EXPECT_EQ(crc, ::crc32(0, c.data.data(), uInt(c.data.size()))) << c.what;
  }
}

TEST(DeflateJoinTest, EveryBitAPieceCanEndOnIsBroughtToAByteBoundary) {
  // Short pieces of varying length end their last block on every bit of a byte: on the boundary
  // itself (nothing added), early enough for the stored block's header to fit the last byte (4
  // bytes added), or too late for it (5).
  std::set<std::size_t> growths;
  for (std::uint32_t seed = 0; seed < 64; ++seed) {
    const Bytes data = text(200 + seed * 37, seed);
    std::uint32_t crc = 0;
    const Bytes stream = join(data, 50 + seed, 9, crc, false, &growths);
    ASSERT_EQ(inflateAll(stream, data.size()), data) << seed;
  }
  EXPECT_EQ(growths, (std::set<std::size_t>{0, 4, 5}));
}

TEST(DeflateJoinTest, BytesThatAreNotOneWholeStreamAreRefused) {
  const Bytes data = text(50000, 9);
  Bytes whole = compress(data.data(), data.size(), 9);
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"cut short", Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2))},
      {"a reserved block type", Bytes{0x07, 0x00, 0x00}},
      {"a stored block whose length is not matched", Bytes{0x01, 0x05, 0x00, 0x00, 0x00}},
      {"nothing", Bytes{}},
  };
  for (const auto& c : cases) {
    Bytes bytes = c.bytes;
    std::size_t size = bytes.size();
    bytes.resize(size + openStreamEndRoom);
    EXPECT_FALSE(openStreamEnd(bytes.data(), size)) << c.what;
  }
}

}  // namespace
}  // namespace ostrune::test
