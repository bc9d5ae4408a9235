#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace ostrune::test {

// Builds a small Windows program image in memory, as a stand-in for the self-extractor stub: the
// old 64-byte header pointing at the "PE" signature, the file header, the optional header of a
// 32-bit (PE32) or 64-bit (PE32+) image, and the section table with a ".text" section and,
// unless left out, a ".rsrc" section. The resource tree holds an icon image (type 3) and an icon
// group (type 14), each under identifier 1 and language 0x409. The layout is written out here
// on its own rather than taken from the code under test, so a wrong constant there shows.
class PeBuilder {
 public:
  PeBuilder& pe32Plus(bool on = true);
  PeBuilder& withoutResources();
  // The icon image's identifier (1 unless set) and length (744 unless set).
  PeBuilder& iconId(quint32 id);
  PeBuilder& iconBytes(int length);
  // A named entry ahead of the numbered ones on the first level, as resource compilers write
  // for named resources; it must be passed over.
  PeBuilder& namedEntryFirst();
  // Pads the image with zero bytes up to size bytes.
  PeBuilder& padTo(qsizetype size);

  QByteArray build() const;

  // Where build() put things: the icon image, the icon group, the resource section.
  qint64 iconImagePosition() const;
  qint64 resourceSectionPosition() const { return kRsrcRaw; }

  // Offsets of the fixed parts, for tests that bend them.
  static constexpr qint64 kPeOffset = 0x80;
  static constexpr qint64 kRsrcRaw = 0x400;
  static constexpr qint64 kRsrcVirtual = 0x2000;

 private:
  bool pe32Plus_ = false;
  bool resources_ = true;
  quint32 iconId_ = 1;
  int iconBytes_ = 744;
  bool namedFirst_ = false;
  qsizetype padTo_ = 0;
};

}  // namespace ostrune::test
