#include "packaging/StubIcon.h"

#include <QByteArray>
#include <set>
#include <utility>

#include "analysis/ByteReader.h"
#include "packaging/SfxIcon.h"

namespace ostrune {
namespace {

// Offsets of the Windows program image format.
namespace PeLayout {
constexpr qsizetype kNewHeaderOffset = 60;  // in the old header: where the "PE" signature is
// From the signature.
constexpr qsizetype kSectionCount = 6;
constexpr qsizetype kOptionalHeaderSize = 20;
constexpr qsizetype kOptionalHeader = 24;
// In the optional header: its kind, and where the count of data directories and the
// directories themselves stand for each kind.
constexpr quint16 kPe32 = 0x10B;
constexpr quint16 kPe32Plus = 0x20B;
constexpr qsizetype kDirectoryCountPe32 = 92;
constexpr qsizetype kDirectoryCountPe32Plus = 108;
constexpr qsizetype kResourceDirectoryIndex = 2;
constexpr qsizetype kDataDirectoryBytes = 8;
// A section header.
constexpr qsizetype kSectionHeaderBytes = 40;
constexpr qsizetype kSectionVirtualAddress = 12;
constexpr qsizetype kSectionRawSize = 16;
constexpr qsizetype kSectionRawPosition = 20;
// The resource tree.
constexpr qsizetype kDirectoryHeaderBytes = 16;
constexpr qsizetype kNamedCount = 12;
constexpr qsizetype kNumberedCount = 14;
constexpr qsizetype kEntryBytes = 8;
constexpr quint32 kHighBit = 0x80000000u;
constexpr quint32 kIconImageType = 3;
constexpr quint32 kIconImageId = 1;
constexpr int kLevels = 3;  // type, identifier, language
}  // namespace PeLayout

struct ResourceSection {
  qint64 virtualAddress = 0;
  qint64 rawSize = 0;
  qint64 rawPosition = 0;
};

// The resource tree of one stub: directories are walked from its root, each (directory, level)
// once, so that a tree whose entries point back at their own directories still ends.
class ResourceWalk {
 public:
  ResourceWalk(const ByteReader& reader, qint64 root) : reader_(reader), root_(root) {}

  // The virtual address of the first matching image under the directory at offset (from the
  // tree's root), or nullopt.
  std::optional<quint32> find(qint64 offset, int level) {
    using namespace PeLayout;
    if (level > kLevels || !visited_.insert({offset, level}).second) {
      return std::nullopt;
    }
    const qint64 directory = root_ + offset;
    const qint64 count =
        qint64(reader_.u16le(directory + kNamedCount)) + reader_.u16le(directory + kNumberedCount);
    for (qint64 i = 0; i < count; ++i) {
      const qint64 entry = directory + kDirectoryHeaderBytes + i * kEntryBytes;
      const quint32 name = reader_.u32le(entry);
      const quint32 target = reader_.u32le(entry + 4);
      if ((name & kHighBit) != 0) {
        continue;  // a named entry
      }
      if ((level == 1 && name != kIconImageType) || (level == 2 && name != kIconImageId)) {
        continue;
      }
      std::optional<quint32> found;
      try {
        if ((target & kHighBit) != 0) {
          found = find(target & ~kHighBit, level + 1);
        } else if (reader_.u32le(root_ + target + 4) == SfxIcon::kStubImageBytes) {
          found = reader_.u32le(root_ + target);
        }
      } catch (const ByteRangeError&) {
        // An entry that points outside the stub is no match; the next one may be.
      }
      if (found) {
        return found;
      }
    }
    return std::nullopt;
  }

 private:
  const ByteReader& reader_;
  qint64 root_;
  std::set<std::pair<qint64, int>> visited_;
};

std::optional<qint64> findImage(const ByteReader& reader) {
  using namespace PeLayout;
  if (reader.bytes(0, 2) != QByteArrayView("MZ")) {
    return std::nullopt;
  }
  const qint64 pe = reader.u32le(kNewHeaderOffset);
  if (reader.bytes(pe, 4) != QByteArrayView("PE\0\0", 4)) {
    return std::nullopt;
  }
  // The section table follows the optional header, whose size the file header gives: 224 bytes
  // for a 32-bit image, 240 for a 64-bit one.
  const qint64 optional = pe + kOptionalHeader;
  const qint64 optionalSize = reader.u16le(pe + kOptionalHeaderSize);
  const quint16 kind = reader.u16le(optional);
  if (kind != kPe32 && kind != kPe32Plus) {
    return std::nullopt;
  }
  const qint64 countAt = kind == kPe32 ? kDirectoryCountPe32 : kDirectoryCountPe32Plus;
  const qint64 resourceEntry =
      countAt + 4 + kResourceDirectoryIndex * kDataDirectoryBytes;  // 136 after "PE" for PE32
  if (reader.u32le(optional + countAt) <= kResourceDirectoryIndex ||
      resourceEntry + kDataDirectoryBytes > optionalSize) {
    return std::nullopt;
  }
  const qint64 resourceAddress = reader.u32le(optional + resourceEntry);

  const qint64 sections = optional + optionalSize;
  const qint64 sectionCount = reader.u16le(pe + kSectionCount);
  std::optional<ResourceSection> rsrc;
  for (qint64 i = 0; i < sectionCount && !rsrc; ++i) {
    const qint64 header = sections + i * kSectionHeaderBytes;
    if (reader.paddedText(header, 8) == QByteArrayView(".rsrc")) {
      rsrc = ResourceSection{reader.u32le(header + kSectionVirtualAddress),
                             reader.u32le(header + kSectionRawSize),
                             reader.u32le(header + kSectionRawPosition)};
    }
  }
  if (!rsrc || resourceAddress < rsrc->virtualAddress ||
      resourceAddress >= rsrc->virtualAddress + rsrc->rawSize) {
    return std::nullopt;
  }
  const qint64 root = resourceAddress - rsrc->virtualAddress + rsrc->rawPosition;

  ResourceWalk walk(reader, root);
  const std::optional<quint32> imageAddress = walk.find(0, 1);
  if (!imageAddress || *imageAddress < rsrc->virtualAddress) {
    return std::nullopt;
  }
  // The image is overwritten in place: it must lie wholly inside the section's bytes and the
  // stub's.
  const qint64 inSection = *imageAddress - rsrc->virtualAddress;
  if (inSection + SfxIcon::kStubImageBytes > rsrc->rawSize) {
    return std::nullopt;
  }
  const qint64 position = inSection + rsrc->rawPosition;
  reader.bytes(position, SfxIcon::kStubImageBytes);
  return position;
}

}  // namespace

std::optional<qint64> findStubIconImage(QByteArrayView stub) {
  const ByteReader reader(stub);
  try {
    return findImage(reader);
  } catch (const ByteRangeError&) {
    return std::nullopt;
  }
}

}  // namespace ostrune
