#include <gtest/gtest.h>

#include "formats/CaseFolding.h"

namespace ostrune::formats {
namespace {

TEST(CaseFoldingTest, EachCharacterFoldsByUnicodesSimpleCaseFolding) {
  const std::pair<char32_t, char32_t> cases[] = {
      {U'A', U'a'},
      {U'Z', U'z'},
      {U'a', U'a'},
      {U'@', U'@'},
      {U'[', U'['},
      {U'\u00c9', U'\u00e9'},  // É
      {U'\u00b5', U'\u03bc'},  // micro sign
      {U'\u00df', U'\u00df'},  // ß folds to "ss" only in the full folding
      {U'\u1e9e', U'\u00df'},  // capital ẞ
      {U'\u0100', U'\u0101'},
      {U'\u0101', U'\u0101'},  // capitals and small letters alternate
      {U'\u012e', U'\u012f'},
      // No simple folding: Windows keeps the dotted capital and the dotless small i apart from i.
      {U'\u0130', U'\u0130'},
      {U'\u0131', U'\u0131'},
      {U'\u017f', U's'},  // long s
      {U'\u03c2', U'\u03c3'},
      {U'\u03a3', U'\u03c3'},  // final sigma, capital sigma
      {U'\u212a', U'k'},
      {U'\u212b', U'\u00e5'},  // Kelvin and Ångström signs
      {U'\u13a0', U'\u13a0'},
      {U'\uab70', U'\u13a0'},
      {U'\u13f8', U'\u13f0'},  // Cherokee
      {U'\u1c90', U'\u10d0'},
      {U'\u10a0', U'\u2d00'},          // Georgian
      {U'\U00010400', U'\U00010428'},  // Deseret, beyond 16 bits
      {U'\U0001e900', U'\U0001e922'},  // Adlam, the last run
      {U'\U0001e922', U'\U0001e922'},
      {U'\U0010ffff', U'\U0010ffff'},
  };
  for (const auto& [c, folded] : cases) {
    EXPECT_EQ(foldCase(c), folded) << std::hex << static_cast<unsigned>(c);
  }
}

TEST(CaseFoldingTest, TextFoldsCharacterByCharacterAndKeepsBytesThatAreNoUtf8) {
  EXPECT_EQ(foldCaseUtf8("main/Textures/T/BRICK.TGA"), "main/textures/t/brick.tga");
  EXPECT_EQ(foldCaseUtf8("t/\u0130STANBUL"), "t/\u0130stanbul");
  EXPECT_EQ(foldCaseUtf8("t/\u017fKY \u039b\u038c\u0393\u039f\u03a3"),
            "t/sky \u03bb\u03cc\u03b3\u03bf\u03c3");
  EXPECT_EQ(foldCaseUtf8("t/CAF\xC9.TGA"), "t/caf\xC9.tga");  // Windows-1252 É: no UTF-8
  EXPECT_EQ(foldCaseUtf8(""), "");
}

}  // namespace
}  // namespace ostrune::formats
