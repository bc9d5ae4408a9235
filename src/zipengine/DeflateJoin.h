#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrune::zipengine {

// One raw deflate stream made of pieces compressed apart, so that the pieces of a large file can
// be compressed on several threads at once. A deflate stream is a run of blocks, the last one
// marked final; a decoder reads each block from the bit where the one before it ended. So every
// piece but the last has its final block turned into an ordinary one and is brought to a byte
// boundary with an empty stored block, the way a sync flush ends its output; the pieces are then
// joined as they stand, byte after byte, and the CRC-32 of the whole comes from the pieces'.

// Room that openStreamEnd() may need past the end of the stream: the empty stored block.
inline constexpr std::size_t openStreamEndRoom = 5;

// Turns the complete raw deflate stream in data[0, size) into one that ends on a byte boundary
// without a final block, ready for another stream to follow. data must have openStreamEndRoom
// bytes of room past size; size becomes the new length. Returns false, changing nothing that
// matters, when the bytes are not one complete deflate stream.
bool openStreamEnd(std::uint8_t* data, std::size_t& size);

// The CRC-32 of a followed by b, from the CRC-32 of each and the length of b.
std::uint32_t joinCrc(std::uint32_t crcA, std::uint32_t crcB, std::uint64_t lengthB);

}  // namespace ostrune::zipengine
