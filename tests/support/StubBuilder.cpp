#include "StubBuilder.h"

#include "PeBuilder.h"
#include "ZipBuilder.h"

namespace ostrune::test {
namespace {

// The tree's layout inside the section (offsets from its start), beside the ones in the header.
constexpr qint64 kRoot = 0;           // level 1: 16 + up to 3 entries of 8
constexpr qint64 kGroupIds = 0x58;    // level 2 under type 14
constexpr qint64 kGroupLangs = 0x88;  // level 3 under type 14, id 1
constexpr qint64 kGroupData = 0xB0;
constexpr qint64 kName = 0xC0;   // a named entry's name
constexpr qint64 kGroup = 0xD0;  // the icon group, 20 bytes

void directory(QByteArray& s, qint64 at, quint16 named, quint16 numbered) {
  ZipBuilder::setLe16(s, at + 12, named);
  ZipBuilder::setLe16(s, at + 14, numbered);
}

void entry(QByteArray& s, qint64 at, quint32 name, quint32 target) {
  ZipBuilder::setLe32(s, at, name);
  ZipBuilder::setLe32(s, at + 4, target);
}

}  // namespace

StubBuilder& StubBuilder::pe32Plus(bool on) {
  pe32Plus_ = on;
  return *this;
}
StubBuilder& StubBuilder::withoutResources() {
  resources_ = false;
  return *this;
}
StubBuilder& StubBuilder::iconId(quint32 id) {
  iconId_ = id;
  return *this;
}
StubBuilder& StubBuilder::iconBytes(int length) {
  iconBytes_ = length;
  return *this;
}
StubBuilder& StubBuilder::namedEntryFirst() {
  namedFirst_ = true;
  return *this;
}
StubBuilder& StubBuilder::padTo(qsizetype size) {
  padTo_ = size;
  return *this;
}

QByteArray StubBuilder::build() const {
  PeBuilder image(pe32Plus_);
  image.section(".text", QByteArray(1, '\xC3'));  // ret
  if (resources_) {
    const quint32 base = image.nextVirtualAddress();
    QByteArray s(kImageInTree + iconBytes_, '\0');
    const quint32 sub = 0x80000000u;
    qint64 at = kRoot + 16;
    if (namedFirst_) {
      directory(s, kRoot, 1, 2);
      entry(s, at, sub | kName, sub | kIconIdDirectory);  // a named type leading to the same ids
      at += 8;
    } else {
      directory(s, kRoot, 0, 2);
    }
    entry(s, at, 3, sub | kIconIdDirectory);
    entry(s, at + 8, 14, sub | kGroupIds);
    directory(s, kIconIdDirectory, 0, 1);
    entry(s, kIconIdDirectory + 16, iconId_, sub | kIconLangDirectory);
    directory(s, kGroupIds, 0, 1);
    entry(s, kGroupIds + 16, 1, sub | kGroupLangs);
    directory(s, kIconLangDirectory, 0, 1);
    entry(s, kIconLangDirectory + 16, 0x409, kIconDataEntry);
    directory(s, kGroupLangs, 0, 1);
    entry(s, kGroupLangs + 16, 0x409, kGroupData);
    ZipBuilder::setLe32(s, kIconDataEntry, base + kImageInTree);
    ZipBuilder::setLe32(s, kIconDataEntry + 4, static_cast<quint32>(iconBytes_));
    ZipBuilder::setLe32(s, kGroupData, base + kGroup);
    ZipBuilder::setLe32(s, kGroupData + 4, 20);
    ZipBuilder::setLe16(s, kName, 3);
    s.replace(kName + 2, 6, QByteArray("I\0C\0O\0", 6));
    // The icon group: one 32 x 32, 16-colour image of identifier 1.
    ZipBuilder::setLe16(s, kGroup + 2, 1);
    ZipBuilder::setLe16(s, kGroup + 4, 1);
    s[kGroup + 6] = 32;
    s[kGroup + 7] = 32;
    s[kGroup + 8] = 16;
    ZipBuilder::setLe16(s, kGroup + 10, 1);
    ZipBuilder::setLe16(s, kGroup + 12, 4);
    ZipBuilder::setLe32(s, kGroup + 14, static_cast<quint32>(iconBytes_));
    ZipBuilder::setLe16(s, kGroup + 18, 1);
    // The image: a recognisable pattern.
    for (int i = 0; i < iconBytes_; ++i) {
      s[kImageInTree + i] = static_cast<char>(0xA5 ^ (i & 0xFF));
    }
    image.resources(s);
  }
  QByteArray out = image.build();
  if (out.size() < padTo_) {
    out.append(padTo_ - out.size(), '\0');
  }
  return out;
}

}  // namespace ostrune::test
