#include "sfx/StubIcon.h"

#include <QByteArray>
#include <set>
#include <utility>

#include "formats/ByteReader.h"
#include "formats/PeLayout.h"
#include "sfx/SfxIcon.h"

namespace ostrune {
namespace {

// The stub's icon image: identifier 1 of the icon images.
constexpr quint32 kIconImageId = 1;

struct ResourceSection {
  qint64 virtualAddress = 0;
  qint64 rawSize = 0;
  qint64 rawPosition = 0;
};

// The resource tree of one stub: directories are walked from its root, each (directory, level)
// once, so that a tree whose entries point back at their own directories still ends.
class ResourceWalk {
 public:
  ResourceWalk(const formats::ByteReader& reader, qint64 root) : reader_(reader), root_(root) {}

  // The virtual address of the first matching image under the directory at offset (from the
  // tree's root), or nullopt.
  std::optional<quint32> find(qint64 offset, int level) {
    using namespace formats::PeLayout;
    if (level > ResourceLevels || !visited_.insert({offset, level}).second) {
      return std::nullopt;
    }
    const qint64 directory = root_ + offset;
    const qint64 count = qint64(reader_.u16le(directory + NumberOfNamedEntries)) +
                         reader_.u16le(directory + NumberOfIdEntries);
    for (qint64 i = 0; i < count; ++i) {
      const qint64 entry = directory + ResourceDirectoryHeaderSize + i * ResourceEntrySize;
      const quint32 name = reader_.u32le(entry);
      const quint32 target = reader_.u32le(entry + 4);
      if ((name & ResourceHighBit) != 0) {
        continue;  // a named entry
      }
      if ((level == 1 && name != IconResourceType) || (level == 2 && name != kIconImageId)) {
        continue;
      }
      std::optional<quint32> found;
      try {
        if ((target & ResourceHighBit) != 0) {
          found = find(target & ~ResourceHighBit, level + 1);
        } else if (reader_.u32le(root_ + target + ResourceDataSize) == SfxIcon::kStubImageBytes) {
          found = reader_.u32le(root_ + target);
        }
      } catch (const formats::ByteRangeError&) {
        // An entry that points outside the stub is no match; the next one may be.
      }
      if (found) {
        return found;
      }
    }
    return std::nullopt;
  }

 private:
  const formats::ByteReader& reader_;
  qint64 root_;
  std::set<std::pair<qint64, int>> visited_;
};

std::optional<qint64> findImage(const formats::ByteReader& reader) {
  using namespace formats::PeLayout;
  if (reader.bytes(0, 2) != "MZ") {
    return std::nullopt;
  }
  const qint64 pe = reader.u32le(NewHeaderOffset);
  if (reader.bytes(pe, SignatureSize) != std::string_view("PE\0\0", SignatureSize)) {
    return std::nullopt;
  }
  // The section table follows the optional header, whose size the file header gives: 224 bytes
  // for a 32-bit image, 240 for a 64-bit one.
  const qint64 optional = pe + OptionalHeader;
  const qint64 optionalSize = reader.u16le(pe + FileHeader + SizeOfOptionalHeader);
  const quint16 kind = reader.u16le(optional + Magic);
  if (kind != Pe32Magic && kind != Pe32PlusMagic) {
    return std::nullopt;
  }
  const qint64 countAt = kind == Pe32Magic ? Pe32DirectoryCount : Pe32PlusDirectoryCount;
  const qint64 resourceEntry =
      countAt + 4 + ResourceDirectory * DataDirectorySize;  // 136 after "PE" for PE32
  if (reader.u32le(optional + countAt) <= ResourceDirectory ||
      resourceEntry + DataDirectorySize > optionalSize) {
    return std::nullopt;
  }
  const qint64 resourceAddress = reader.u32le(optional + resourceEntry);

  const qint64 sections = optional + optionalSize;
  const qint64 sectionCount = reader.u16le(pe + FileHeader + NumberOfSections);
  std::optional<ResourceSection> rsrc;
  for (qint64 i = 0; i < sectionCount && !rsrc; ++i) {
    const qint64 header = sections + i * SectionHeaderSize;
    if (reader.paddedText(header + SectionName, SectionNameSize) == ".rsrc") {
      rsrc = ResourceSection{reader.u32le(header + VirtualAddress),
                             reader.u32le(header + SizeOfRawData),
                             reader.u32le(header + PointerToRawData)};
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
  const formats::ByteReader reader(stub);
  try {
    return findImage(reader);
  } catch (const formats::ByteRangeError&) {
    return std::nullopt;
  }
}

}  // namespace ostrune
