/*
 * Checks that findStubIconImage tells where a self-extractor stub keeps its replaceable icon
 * image, or gives std::nullopt when there is none to replace. StubBuilder makes the program images
 * and knows the right position, so the expected values come from the builder. The last test takes
 * one good image, bends a field of it or cuts it short, and expects each such stub to be turned
 * down.
 */
#include <gtest/gtest.h>

#include <QtEndian>

#include "StubBuilder.h"
#include "TestSupport.h"
#include "sfx/StubIcon.h"

namespace ostrune {
namespace {

using test::StubBuilder;

// Overwrites four bytes from at on, in the little-endian order of program images; the caller keeps
// at + 4 within bytes.
void put32(QByteArray& bytes, qint64 at, quint32 value) {
  qToLittleEndian(value, bytes.data() + at);
}

TEST(StubIconTest, FindsTheIconImageOfAProgramImage) {
  const struct Case {
    const char* what;
    StubBuilder builder;
  } cases[] = {
      {"32-bit", StubBuilder()},
      {"64-bit", StubBuilder().pe32Plus()},
      {"a named entry first", StubBuilder().namedEntryFirst()},
      {"padded", StubBuilder().padTo(40000)},
  };
  for (const Case& c : cases) {
    const QByteArray stub = c.builder.build();
    EXPECT_EQ(findStubIconImage(stub), c.builder.iconImagePosition()) << c.what;
  }
}

TEST(StubIconTest, NoReplaceableImage) {
  const struct Case {
    const char* what;
    StubBuilder builder;
  } cases[] = {
      {"no resource section", StubBuilder().withoutResources()},
      {"an image of identifier 2", StubBuilder().iconId(2)},
      {"a 256-colour image", StubBuilder().iconBytes(2216)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findStubIconImage(c.builder.build()), std::nullopt) << c.what;
  }
}

TEST(StubIconTest, EveryOffsetIsCheckedAgainstTheStub) {
  const StubBuilder builder;
  const QByteArray good = builder.build();
  constexpr qint64 pe = StubBuilder::kPeOffset;
  // A 32-bit image has 4 bytes of signature, 20 of file header and 224 of optional header, so the
  // section table starts at pe + 248; the first section header takes 40 bytes more.
  constexpr qint64 rsrcHeader = pe + 248 + 40;  // the second section header
  constexpr qint64 tree = StubBuilder::kRsrcRaw;
  // The high bit of an entry's offset marks a subdirectory rather than a data entry.
  constexpr quint32 sub = 0x80000000u;
  auto bent = [&good](qint64 at, quint32 value) {
    // put32 detaches this copy from good, so the damage of one case does not reach the next.
    QByteArray copy = good;
    put32(copy, at, value);
    return copy;
  };
  // The image past the section's end starts 700 bytes before offset 0x400, while the image takes
  // 744.
  const struct Case {
    const char* what;
    QByteArray stub;
  } cases[] = {
      {"empty", QByteArray()},
      {"no MZ", bent(0, 0x905A5Au)},
      {"signature beyond the stub", bent(60, 0x7FFFFFF0u)},
      {"no PE signature", bent(pe, 0x4550u << 8)},
      {"a section table beyond the stub", bent(pe + 20, 0xFFF0u | (0x0102u << 16))},
      {"resources before the section", bent(pe + 136, StubBuilder::kRsrcVirtual - 4)},
      {"resources past the section's bytes", bent(pe + 136, StubBuilder::kRsrcVirtual + 0x400)},
      {"section bytes beyond the stub", bent(rsrcHeader + 20, 0x7FFFFFF0u)},
      {"a subdirectory beyond the stub",
       bent(tree + StubBuilder::kRootTypeEntry + 4, sub | 0x7FFFFF00u)},
      {"a data entry beyond the stub",
       bent(tree + StubBuilder::kIconLangDirectory + 16 + 4, 0x7FFFFF00u)},
      {"an image before the section",
       bent(tree + StubBuilder::kIconDataEntry, StubBuilder::kRsrcVirtual - 0x10)},
      {"an image past the section's end",
       bent(tree + StubBuilder::kIconDataEntry, StubBuilder::kRsrcVirtual + 0x400 - 700)},
      {"an image address that wraps", bent(tree + StubBuilder::kIconDataEntry, 0xFFFFFFF0u)},
      // Entries that lead back to their own directory: the walk still ends.
      {"a loop on the second level",
       bent(tree + StubBuilder::kIconIdDirectory + 16 + 4, sub | StubBuilder::kIconIdDirectory)},
      {"a loop to the root", bent(tree + StubBuilder::kRootTypeEntry + 4, sub | 0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findStubIconImage(c.stub), std::nullopt) << c.what;
  }

  // Cut short anywhere before the image's end, the stub has no image to replace.
  const qint64 imageEnd = builder.iconImagePosition() + 744;
  // Steps of 7 cut at odd and even offsets alike, so cuts also fall inside multi-byte fields.
  for (qint64 size = 0; size < imageEnd; size += 7) {
    EXPECT_EQ(findStubIconImage(good.left(size)), std::nullopt) << size;
  }
}

}  // namespace
}  // namespace ostrune
