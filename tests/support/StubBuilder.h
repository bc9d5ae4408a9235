#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace ostrune::test {

// Builds a stand-in for the self-extractor stub: a program image (PeBuilder) with a ".text"
// section and, unless left out, a ".rsrc" section whose resource tree holds an icon image (type
// 3) and an icon group (type 14), each under identifier 1 and language 0x409. The tree is
// written out here on its own rather than taken from the code under test, so a wrong constant
// there shows.
class StubBuilder {
 public:
  StubBuilder& pe32Plus(bool on = true);
  StubBuilder& withoutResources();
  // The icon image's identifier (1 unless set) and length (744 unless set).
  StubBuilder& iconId(quint32 id);
  StubBuilder& iconBytes(int length);
  // A named entry ahead of the numbered ones on the first level, as resource compilers write
  // for named resources; it must be passed over.
  StubBuilder& namedEntryFirst();
  // Pads the image with zero bytes up to size bytes.
  StubBuilder& padTo(qsizetype size);

  QByteArray build() const;

  // Where build() puts the icon image in the file.
  qint64 iconImagePosition() const { return kRsrcRaw + kImageInTree; }

  // The fixed parts, for tests that bend them: the "PE" signature, the resource section's
  // position in the file and its virtual address, and the tree's parts within the section.
  static constexpr qint64 kPeOffset = 0x80;
  static constexpr qint64 kRsrcRaw = 0x400;
  static constexpr qint64 kRsrcVirtual = 0x2000;
  static constexpr qint64 kRootTypeEntry = 0x10;      // the root's first entry
  static constexpr qint64 kIconIdDirectory = 0x40;    // level 2 under type 3
  static constexpr qint64 kIconLangDirectory = 0x70;  // level 3 under type 3, identifier
  static constexpr qint64 kIconDataEntry = 0xA0;      // address, size, code page, 0
  static constexpr qint64 kImageInTree = 0x100;

 private:
  bool pe32Plus_ = false;
  bool resources_ = true;
  quint32 iconId_ = 1;
  int iconBytes_ = 744;
  bool namedFirst_ = false;
  qsizetype padTo_ = 0;
};

}  // namespace ostrune::test
