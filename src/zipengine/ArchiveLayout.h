#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace ostrune::zipengine {

// The places of a zip archive's records, as the format fixes them.
namespace ZipLayout {
constexpr std::uint32_t EndSignature = 0x06054B50;  // end of central directory
constexpr std::size_t EndSize = 22;                 // without its comment
constexpr std::size_t EndEntries = 10;              // u16: entries in all
constexpr std::size_t EndDirectorySize = 12;        // u32
constexpr std::size_t EndDirectoryOffset = 16;      // u32
constexpr std::size_t EndCommentLength = 20;        // u16
constexpr std::size_t MaxCommentLength = 0xFFFF;
constexpr std::uint32_t Zip64LocatorSignature = 0x07064B50;  // just before the end record
constexpr std::size_t Zip64LocatorSize = 20;
constexpr std::size_t Zip64LocatorEndOffset = 8;  // u64: where the Zip64 end is
constexpr std::uint32_t Zip64EndSignature = 0x06064B50;
constexpr std::size_t Zip64EndSize = 56;
constexpr std::size_t Zip64EndEntries = 32;            // u64
constexpr std::size_t Zip64EndDirectorySize = 40;      // u64
constexpr std::size_t Zip64EndDirectoryOffset = 48;    // u64
constexpr std::uint32_t HeaderSignature = 0x02014B50;  // central directory header
constexpr std::size_t HeaderSize = 46;
constexpr std::size_t HeaderUncompressedSize = 24;  // u32
constexpr std::size_t HeaderCompressedSize = 20;    // u32
constexpr std::size_t HeaderNameLength = 28;        // u16
constexpr std::size_t HeaderExtraLength = 30;       // u16
constexpr std::size_t HeaderCommentLength = 32;     // u16
constexpr std::size_t HeaderLocalOffset = 42;       // u32
constexpr std::uint16_t Zip64ExtraId = 0x0001;
}  // namespace ZipLayout

// Reads size bytes at offset into buffer; false when they cannot be read.
using ReadAt = std::function<bool(std::uint64_t offset, void* buffer, std::size_t size)>;

// The number of bytes in front of a zip archive's first entry, such as the program of a
// self-extracting archive, for an archive whose offsets count from the start of the file. 0
// when nothing stands in front of the entries, or when the file is no archive this can read.
std::uint64_t dataInFront(std::uint64_t fileSize, const ReadAt& readAt);

}  // namespace ostrune::zipengine
