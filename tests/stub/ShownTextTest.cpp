#include <gtest/gtest.h>

#include <string>

#include "core/ShownText.h"

namespace ostrune::sfx {
namespace {

// A name in a report stays on its line and cannot reorder the words around it; everything else
// is shown as it is, bytes that are not UTF-8 too.
TEST(ShownTextTest, ControlsAndCharactersThatReorderTextAreShownEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"main/readme.txt", "main/readme.txt"},
      {"main/K\xC3\xB6nig \xE2\x82\xAC.bsp", "main/K\xC3\xB6nig \xE2\x82\xAC.bsp"},
      {"line\nbreak\r\tx\x7F", "line\\x0Abreak\\x0D\\x09x\\x7F"},
      {"c1\xC2\x85", "c1\\x85"},
      {"x\xE2\x80\xAEgpj.exe", "x\\u202Egpj.exe"},
      {"\xE2\x81\xA6\xE2\x81\xA9\xE2\x80\x8F\xD8\x9C", "\\u2066\\u2069\\u200F\\u061C"},
      {"para\xE2\x80\xA9graph", "para\\u2029graph"},
      {"raw \xFF byte", "raw \xFF byte"},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(withControlsEscaped(text), shown) << text;
  }
}

}  // namespace
}  // namespace ostrune::sfx
