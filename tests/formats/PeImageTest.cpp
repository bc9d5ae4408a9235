#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include "PeBuilder.h"
#include "TestSupport.h"
#include "ZipBuilder.h"
#include "formats/ByteSource.h"
#include "formats/FormatError.h"
#include "formats/PeImage.h"

namespace ostrune::formats {
namespace {

using test::PeBuilder;
using test::ZipBuilder;

std::uint64_t imageEnd(const QByteArray& bytes) {
  MemoryByteSource source(bytes.data(), static_cast<std::size_t>(bytes.size()));
  return peImageEnd(source);
}

std::string refusal(const QByteArray& bytes) {
  try {
    imageEnd(bytes);
  } catch (const FormatError& e) {
    return e.what();
  }
  return "accepted";
}

TEST(PeImageTest, TheImageEndsAfterItsLastSection) {
  const QByteArray image = PeBuilder()
                               .section(".text", QByteArray(1000, 'c'))
                               .section(".rsrc", QByteArray(100, 'r'))
                               .build();
  // Headers 0x200, then 1000 bytes padded to 0x400 and 100 padded to 0x200.
  EXPECT_EQ(imageEnd(image), 0x200u + 0x400u + 0x200u);
  EXPECT_EQ(imageEnd(image), static_cast<std::uint64_t>(image.size()));
  EXPECT_EQ(imageEnd(image + "MPV and an archive"), static_cast<std::uint64_t>(image.size()));
}

TEST(PeImageTest, APe32PlusImageAndACertificateTableCount) {
  const QByteArray plus = PeBuilder(true).section(".text", QByteArray(600, 'c')).build();
  EXPECT_EQ(imageEnd(plus), static_cast<std::uint64_t>(plus.size()));
  const QByteArray signedImage =
      PeBuilder().section(".text", QByteArray(600, 'c')).certificate(QByteArray(72, 's')).build();
  EXPECT_EQ(imageEnd(signedImage + "MPV"), static_cast<std::uint64_t>(signedImage.size()));
}

TEST(PeImageTest, AnImageCutShortEndsBeyondTheFile) {
  const QByteArray image = PeBuilder().section(".text", QByteArray(3000, 'c')).build();
  EXPECT_EQ(imageEnd(image.left(1000)), static_cast<std::uint64_t>(image.size()));
}

TEST(PeImageTest, BytesThatAreNoProgramAreRefused) {
  const std::string refused = "the file is not a Windows program";
  const QByteArray image = PeBuilder().section(".text", QByteArray(100, 'c')).build();
  QByteArray noMz = image;
  noMz[0] = 'X';
  QByteArray noPe = image;
  noPe[PeBuilder::SignatureOffset + 2] = 'x';
  QByteArray farHeader = image;
  ZipBuilder::setLe32(farHeader, 0x3C, 0xFFFFFFF0);
  QByteArray badMagic = image;
  ZipBuilder::setLe16(badMagic, PeBuilder::SignatureOffset + 24, 0x107);
  QByteArray tooManySections = image;
  ZipBuilder::setLe16(tooManySections, PeBuilder::SignatureOffset + 6, 1000);
  EXPECT_EQ(refusal(""), refused);
  EXPECT_EQ(refusal("MZ"), refused);
  EXPECT_EQ(refusal(noMz), refused);
  EXPECT_EQ(refusal(noPe), refused);
  EXPECT_EQ(refusal(farHeader), refused);
  EXPECT_EQ(refusal(badMagic), refused);
  EXPECT_EQ(refusal(tooManySections), refused);
  EXPECT_EQ(refusal(image.left(PeBuilder::SignatureOffset + 20)), refused);
  EXPECT_EQ(refusal(image.left(PeBuilder::SignatureOffset + 30)),
            "the program's section table lies beyond the end of the file");
}

#ifdef OSTRUNE_STUB_FILE

// A reader of the built stub's headers, for what the build must give it.
class StubImage {
 public:
  explicit StubImage(QByteArray bytes) : bytes_(std::move(bytes)) {
    pe_ = static_cast<int>(u32(0x3C));
    optional_ = pe_ + 24;
    sections_ = optional_ + u16(pe_ + 20);
  }

  std::uint32_t u16(qsizetype at) const {
    return static_cast<std::uint8_t>(bytes_.at(at)) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes_.at(at + 1))) << 8;
  }
  std::uint32_t u32(qsizetype at) const { return u16(at) | u16(at + 2) << 16; }
  int pe() const { return pe_; }
  int optional() const { return optional_; }
  // The file position of a virtual address.
  qsizetype position(std::uint32_t address) const {
    for (std::uint32_t i = 0; i < u16(pe_ + 6); ++i) {
      const int header = sections_ + static_cast<int>(i) * 40;
      const std::uint32_t start = u32(header + 12);
      if (address >= start && address < start + u32(header + 16)) {
        return address - start + u32(header + 20);
      }
    }
    return -1;
  }
  std::uint32_t directory(int index) const { return u32(optional_ + 96 + 8 * index); }
  QByteArray text(qsizetype at) const { return QByteArray(bytes_.constData() + at); }
  const QByteArray& bytes() const { return bytes_; }

  QStringList importedLibraries() const {
    QStringList names;
    for (qsizetype at = position(directory(1)); u32(at + 12) != 0; at += 20) {
      names << QString::fromLatin1(text(position(u32(at + 12)))).toLower();
    }
    return names;
  }

  struct IconImage {
    std::uint32_t id;
    QByteArray data;
  };
  // The icon images (resource type 3), in every language.
  std::vector<IconImage> iconImages() const {
    std::vector<IconImage> images;
    const qsizetype root = position(directory(2));
    const auto entries = [&](qsizetype directory) {
      std::vector<std::pair<std::uint32_t, std::uint32_t>> list;
      const std::uint32_t count = u16(directory + 12) + u16(directory + 14);
      for (std::uint32_t i = 0; i < count; ++i) {
        list.emplace_back(u32(directory + 16 + 8 * i), u32(directory + 20 + 8 * i));
      }
      return list;
    };
    for (const auto& [type, typeTarget] : entries(root)) {
      if (type != 3) {
        continue;
      }
      for (const auto& [id, idTarget] : entries(root + (typeTarget & 0x7FFFFFFF))) {
        for (const auto& [language, data] : entries(root + (idTarget & 0x7FFFFFFF))) {
          (void)language;
          images.push_back({id, bytes_.mid(position(u32(root + data)), u32(root + data + 4))});
        }
      }
    }
    return images;
  }

 private:
  QByteArray bytes_;
  int pe_;
  int optional_;
  int sections_;
};

TEST(PeImageTest, TheBuiltStubIsAStrippedStaticGuiProgramWithTheReplaceableIcon) {
  QFile file(QStringLiteral(OSTRUNE_STUB_FILE));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const StubImage stub(file.readAll());
  // The settings block goes right after the file: the image must end where the file does.
  EXPECT_EQ(imageEnd(stub.bytes()), static_cast<std::uint64_t>(stub.bytes().size()));
  EXPECT_EQ(stub.u16(stub.pe() + 4), 0x14Cu);     // i386
  EXPECT_EQ(stub.u16(stub.optional()), 0x10Bu);   // PE32
  EXPECT_EQ(stub.u16(stub.optional() + 68), 2u);  // Windows GUI
  EXPECT_EQ(stub.u32(stub.pe() + 12), 0u);        // no symbol table
  EXPECT_EQ(stub.u32(stub.pe() + 16), 0u);
  // Statically linked, and importing at load time only KERNEL32 and the C runtime: Windows
  // resolves a program's imports before its first line can narrow the search for libraries, with
  // the program's own folder (usually Downloads) searched first. Everything else is loaded from
  // the system folder once the search is narrowed.
  EXPECT_EQ(stub.importedLibraries(), (QStringList{"kernel32.dll", "msvcrt.dll"}));
  // One icon image, of identifier 1 and 744 bytes: the one of data/sfx.ico.
  const auto images = stub.iconImages();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].id, 1u);
  EXPECT_EQ(images[0].data.size(), 744);
  QFile icon(QStringLiteral(OSTRUNE_SOURCE_DIR "/data/sfx.ico"));
  ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
  EXPECT_EQ(images[0].data, icon.readAll().mid(22));
}

#endif

}  // namespace
}  // namespace ostrune::formats
