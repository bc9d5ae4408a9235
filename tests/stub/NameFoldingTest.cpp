#include <gtest/gtest.h>

#include "core/NameFolding.h"

namespace ostrune::sfx {
namespace {

TEST(NameFoldingTest, NamesEqualButForLetterCaseFoldToOneText) {
  const std::pair<std::string, std::string> cases[] = {
      {"README.Txt", "readme.txt"},
      {"\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},  // ÄÖÜß: äöüß
      {"\xC4\xB2\xC4\xB9\xC5\xB8\xC5\xBF\xC5\xBD", "\xC4\xB3\xC4\xBA\xC3\xBFs\xC5\xBE"},  // ĲĹŸſŽ
      {"\xCE\xA3\xCE\x86\xCF\x82", "\xCF\x83\xCE\xAC\xCF\x83"},  // ΣΆς: σάσ
      {"\xD0\x94\xD0\x81\xD0\xAF", "\xD0\xB4\xD1\x91\xD1\x8F"},  // ДЁЯ: дёя
      // Dotted capital I and dotless small i keep their case; bytes that are not UTF-8 stay.
      {"\xC4\xB0\xC4\xB1", "\xC4\xB0\xC4\xB1"},
      {"A\xFF"
       "B",
       "a\xFF"
       "b"},
  };
  for (const auto& [name, folded] : cases) {
    EXPECT_EQ(foldedName(name), folded) << name;
  }
}

}  // namespace
}  // namespace ostrune::sfx
