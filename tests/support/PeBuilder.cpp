#include "PeBuilder.h"

#include <QtEndian>

namespace ostrune::test {
namespace {

void put16(QByteArray& out, qint64 at, quint16 value) {
  qToLittleEndian(value, out.data() + at);
}

void put32(QByteArray& out, qint64 at, quint32 value) {
  qToLittleEndian(value, out.data() + at);
}

// The resource tree's layout inside the section (offsets from its start).
constexpr qint64 kRoot = 0;           // level 1: 16 + up to 3 entries of 8
constexpr qint64 kIconIds = 0x40;     // level 2 under type 3
constexpr qint64 kGroupIds = 0x58;    // level 2 under type 14
constexpr qint64 kIconLangs = 0x70;   // level 3 under type 3, id
constexpr qint64 kGroupLangs = 0x88;  // level 3 under type 14, id 1
constexpr qint64 kIconData = 0xA0;    // data entries: RVA, size, code page, 0
constexpr qint64 kGroupData = 0xB0;
constexpr qint64 kName = 0xC0;    // a named entry's name
constexpr qint64 kGroup = 0xD0;   // the icon group, 20 bytes
constexpr qint64 kImage = 0x100;  // the icon image

void directory(QByteArray& s, qint64 at, quint16 named, quint16 numbered) {
  put16(s, at + 12, named);
  put16(s, at + 14, numbered);
}

void entry(QByteArray& s, qint64 at, quint32 name, quint32 target) {
  put32(s, at, name);
  put32(s, at + 4, target);
}

}  // namespace

PeBuilder& PeBuilder::pe32Plus(bool on) {
  pe32Plus_ = on;
  return *this;
}
PeBuilder& PeBuilder::withoutResources() {
  resources_ = false;
  return *this;
}
PeBuilder& PeBuilder::iconId(quint32 id) {
  iconId_ = id;
  return *this;
}
PeBuilder& PeBuilder::iconBytes(int length) {
  iconBytes_ = length;
  return *this;
}
PeBuilder& PeBuilder::namedEntryFirst() {
  namedFirst_ = true;
  return *this;
}
PeBuilder& PeBuilder::padTo(qsizetype size) {
  padTo_ = size;
  return *this;
}

qint64 PeBuilder::iconImagePosition() const {
  return kRsrcRaw + kImage;
}

QByteArray PeBuilder::build() const {
  const qint64 optionalSize = pe32Plus_ ? 240 : 224;
  const quint16 sections = resources_ ? 2 : 1;
  const qint64 rsrcSize = ((kImage + iconBytes_) + 0x1FF) / 0x200 * 0x200;
  QByteArray out(kRsrcRaw + (resources_ ? rsrcSize : 0), '\0');

  out[0] = 'M';
  out[1] = 'Z';
  put32(out, 60, kPeOffset);
  out.replace(kPeOffset, 4, QByteArray("PE\0\0", 4));
  const qint64 file = kPeOffset + 4;
  put16(out, file, pe32Plus_ ? 0x8664 : 0x14C);
  put16(out, file + 2, sections);
  put16(out, file + 16, static_cast<quint16>(optionalSize));
  put16(out, file + 18, 0x0102);  // executable, 32-bit machine
  const qint64 optional = file + 20;
  put16(out, optional, pe32Plus_ ? 0x20B : 0x10B);
  const qint64 directories = optional + (pe32Plus_ ? 112 : 96);
  put32(out, directories - 4, 16);  // number of data directories
  if (resources_) {
    put32(out, directories + 2 * 8, kRsrcVirtual);
    put32(out, directories + 2 * 8 + 4, static_cast<quint32>(rsrcSize));
  }

  const qint64 table = optional + optionalSize;
  out.replace(table, 5, ".text");
  put32(out, table + 8, 0x200);
  put32(out, table + 12, 0x1000);
  put32(out, table + 16, 0x200);
  put32(out, table + 20, 0x200);
  out[0x200] = '\xC3';  // ret
  if (resources_) {
    const qint64 rsrc = table + 40;
    out.replace(rsrc, 5, ".rsrc");
    put32(out, rsrc + 8, static_cast<quint32>(rsrcSize));
    put32(out, rsrc + 12, kRsrcVirtual);
    put32(out, rsrc + 16, static_cast<quint32>(rsrcSize));
    put32(out, rsrc + 20, kRsrcRaw);

    QByteArray s(rsrcSize, '\0');
    const quint32 sub = 0x80000000u;
    qint64 at = kRoot + 16;
    if (namedFirst_) {
      directory(s, kRoot, 1, 2);
      entry(s, at, sub | kName, sub | kIconIds);  // a named type that leads to the same ids
      at += 8;
    } else {
      directory(s, kRoot, 0, 2);
    }
    entry(s, at, 3, sub | kIconIds);
    entry(s, at + 8, 14, sub | kGroupIds);
    directory(s, kIconIds, 0, 1);
    entry(s, kIconIds + 16, iconId_, sub | kIconLangs);
    directory(s, kGroupIds, 0, 1);
    entry(s, kGroupIds + 16, 1, sub | kGroupLangs);
    directory(s, kIconLangs, 0, 1);
    entry(s, kIconLangs + 16, 0x409, kIconData);
    directory(s, kGroupLangs, 0, 1);
    entry(s, kGroupLangs + 16, 0x409, kGroupData);
    put32(s, kIconData, kRsrcVirtual + kImage);
    put32(s, kIconData + 4, static_cast<quint32>(iconBytes_));
    put32(s, kGroupData, kRsrcVirtual + kGroup);
    put32(s, kGroupData + 4, 20);
    put16(s, kName, 3);
    s.replace(kName + 2, 6, QByteArray("I\0C\0O\0", 6));
    // The icon group: one 32 x 32, 16-colour image of identifier 1.
    put16(s, kGroup + 2, 1);
    put16(s, kGroup + 4, 1);
    s[kGroup + 6] = 32;
    s[kGroup + 7] = 32;
    s[kGroup + 8] = 16;
    put16(s, kGroup + 10, 1);
    put16(s, kGroup + 12, 4);
    put32(s, kGroup + 14, static_cast<quint32>(iconBytes_));
    put16(s, kGroup + 18, 1);
    // The image: a recognisable pattern.
    for (int i = 0; i < iconBytes_; ++i) {
      s[kImage + i] = static_cast<char>(0xA5 ^ (i & 0xFF));
    }
    out.replace(kRsrcRaw, s.size(), s);
  }
  if (out.size() < padTo_) {
    out.append(padTo_ - out.size(), '\0');
  }
  return out;
}

}  // namespace ostrune::test
