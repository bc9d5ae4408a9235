#include "zipengine/DeflateJoin.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <memory>

namespace ostrune::zipengine {

namespace {

// The decoded bytes go here and are dropped: only the places of the blocks matter.
constexpr std::size_t scratchSize = 1u << 16;

struct Inflater {
  z_stream stream{};
  bool ready = false;
  Inflater() { ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (ready) {
      inflateEnd(&stream);
    }
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

}  // namespace

bool openStreamEnd(std::uint8_t* data, std::size_t& size) {
  if (size == 0 || size > std::numeric_limits<uInt>::max()) {
    return false;
  }
  Inflater inflater;
  if (!inflater.ready) {
    return false;
  }
  z_stream& stream = inflater.stream;
  const std::unique_ptr<std::uint8_t[]> scratch(new std::uint8_t[scratchSize]);
  stream.next_in = data;
  stream.avail_in = static_cast<uInt>(size);
  // Decoded block by block: at every block boundary zlib tells how many bits of the last byte
  // it took are still unused, so the bit where the next block begins is known. The boundary
  // after the final block is the end of the stream.
  std::uint64_t lastBlock = 0;  // the bit where the last block seen so far begins
  std::uint64_t end = 0;
  for (;;) {
    stream.next_out = scratch.get();
    stream.avail_out = static_cast<uInt>(scratchSize);
    const int status = inflate(&stream, Z_BLOCK);
    if (status != Z_OK) {
      // The end is always met at a boundary first; anything else (a stream cut short answers
      // Z_BUF_ERROR once the input is used up) is a broken stream.
      return false;
    }
    if ((stream.data_type & 128) != 0) {
      const std::uint64_t bit = std::uint64_t(stream.total_in) * 8 - (stream.data_type & 7);
      if ((stream.data_type & 64) != 0) {
        end = bit;
        break;
      }
      lastBlock = bit;
    }
  }
  // The final block becomes an ordinary one; whatever padding followed it is cleared.
  data[lastBlock / 8] = static_cast<std::uint8_t>(data[lastBlock / 8] & ~(1u << (lastBlock % 8)));
  std::size_t length = static_cast<std::size_t>((end + 7) / 8);
  const unsigned used = static_cast<unsigned>(end % 8);
  if (used != 0) {
    data[length - 1] = static_cast<std::uint8_t>(data[length - 1] & ((1u << used) - 1));
    // An empty stored block: its three header bits (not final, type 0) are zero, then the rest
    // of the byte, then a length of 0 and its complement.
    if (used > 5) {
      data[length++] = 0;
    }
    data[length++] = 0x00;
    data[length++] = 0x00;
    data[length++] = 0xFF;
    data[length++] = 0xFF;
  }
  size = length;
  return true;
}

std::uint32_t joinCrc(std::uint32_t crcA, std::uint32_t crcB, std::uint64_t lengthB) {
  // Pieces are far smaller than the largest length zlib takes on any system.
  return static_cast<std::uint32_t>(
      crc32_combine(crcA, crcB, static_cast<z_off_t>(std::min<std::uint64_t>(lengthB, LONG_MAX))));
}

}  // namespace ostrune::zipengine
