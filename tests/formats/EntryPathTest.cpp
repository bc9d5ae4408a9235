/*
 * Checks parseEntryPath against two tables, one of names it takes and one of names it refuses. A
 * name that is taken comes back split into its parts, with a flag for a directory; a refused one
 * carries a reason and no parts. The Windows rules are expected on whatever platform the test
 * runs, since neither table depends on it.
 */
#include <gtest/gtest.h>

#include "formats/EntryPath.h"

namespace ostrune::formats {
namespace {

// Both slashes separate parts, and empty and "." parts drop out: "./main//maps/./a.bsp" leaves
// main, maps and a.bsp. The directory flag comes from a separator at the end.
TEST(EntryPathTest, AcceptedNamesGiveTheirParts) {
  struct Case {
    std::string name;
    std::vector<std::string> parts;
    bool directory;
  };
  // Many rows sit just outside a refusal: "..hidden" is not "..", COM10 has two digits, CONIN
  // lacks its dollar sign and $CONOUT$ has one too many. U+2029 and U+206A lie beside the
  // reordering characters without being among them.
  const Case cases[] = {
      {"readme.txt", {"readme.txt"}, false},
      {"main/maps/city1.bsp", {"main", "maps", "city1.bsp"}, false},
      {"main\\maps\\city1.bsp", {"main", "maps", "city1.bsp"}, false},
      {"main/env/", {"main", "env"}, true},
      {"main\\env\\", {"main", "env"}, true},
      {"./main//maps/./a.bsp", {"main", "maps", "a.bsp"}, false},
      {"main/..hidden/.a", {"main", "..hidden", ".a"}, false},
      {"maps/K\u00F6nig \u20AC.bsp", {"maps", "K\u00F6nig \u20AC.bsp"}, false},
      {"main/console.txt", {"main", "console.txt"}, false},
      {"main/COM10", {"main", "COM10"}, false},
      {"main/CONIN", {"main", "CONIN"}, false},
      {"main/COM\u2074", {"main", "COM\u2074"}, false},
      {"main/$CONOUT$", {"main", "$CONOUT$"}, false},
      {"main/\u2028line", {"main", "\u2028line"}, false},
      {"main/\u2029\u206A", {"main", "\u2029\u206A"}, false},
  };
  for (const Case& c : cases) {
    const EntryPath path = parseEntryPath(c.name);
    EXPECT_TRUE(path.accepted()) << c.name << ": " << path.refusal;
    EXPECT_EQ(path.parts, c.parts) << c.name;
    EXPECT_EQ(path.directory, c.directory) << c.name;
  }
}

TEST(EntryPathTest, NamesThatCouldLeaveTheFolderOrThatWindowsWouldChangeAreRefused) {
  const std::string absolute = "it is an absolute path";
  const std::string drive = "it names a drive";
  const std::string climbs = "it climbs out of the folder with \"..\"";
  const std::string character = "it holds a character that Windows does not allow in file names";
  const std::string dotOrSpace =
      "a part of it ends in a dot or a space, which Windows does not allow";
  const std::string device = "it is the name of a Windows device";
  const std::string noName = "it has no name";
  const std::string reorders =
      "it holds a character that reorders the text shown, which can disguise its extension";
  // The reason shows which rule wins: "main/C:/x" fails for its colon, as a drive is only looked
  // for at the start, and "a/../b" is refused although it would stay inside the folder. The row
  // with the zero byte gives its length, 8, because the literal alone would end at "nul".
  const std::pair<std::string, std::string> cases[] = {
      {"../evil.txt", climbs},
      {"..\\evil.txt", climbs},
      {"a/../../b", climbs},
      {"a\\..\\..\\b", climbs},
      {"a/../b", climbs},
      {"main/maps/..", climbs},
      {"/abs", absolute},
      {"/etc/passwd", absolute},
      {"\\abs", absolute},
      {"\\\\server\\share\\x", absolute},
      {"//server/share/x", absolute},
      {"C:\\x", drive},
      {"C:/x", drive},
      {"c:x", drive},
      {"z:", drive},
      {"main/C:/x", character},
      {"readme.txt:stream", character},
      {"a<b", character},
      {"what?.txt", character},
      {"star*.txt", character},
      {"pipe|.txt", character},
      {"quote\".txt", character},
      {std::string("nul\0byte", 8), character},
      {"tab\there", character},
      {"main/trailing.", dotOrSpace},
      {"main/trailing /x", dotOrSpace},
      {"...", dotOrSpace},
      {"main/.../x", dotOrSpace},
      {"NUL", device},
      {"main/con.txt", device},
      {"aux.tar.gz", device},
      {"Com1", device},
      {"lpt9.log", device},
      {"COM\u00B9", device},
      {"lpt\u00B3.txt", device},
      {"prn .txt", device},
      {"COM0", device},
      {"main/LPT0.txt", device},
      {"CONIN$", device},
      {"conout$.log", device},
      {"photo\u202Egpj.exe", reorders},
      {"main/\u202Ax/a.bsp", reorders},
      {"\u202B", reorders},
      {"a\u202C", reorders},
      {"a\u202Db", reorders},
      {"a\u2066b", reorders},
      {"a\u2067b", reorders},
      {"a\u2068b", reorders},
      {"readme\u2069.txt", reorders},
      {"", noName},
      {"./", noName},
      {".//.", noName},
  };
  for (const auto& [name, reason] : cases) {
    const EntryPath path = parseEntryPath(name);
    EXPECT_EQ(path.refusal, reason) << name;
    // No parts may be left over, even where good ones came before the bad one, as in
    // "main/trailing.".
    EXPECT_TRUE(path.parts.empty()) << name;
  }
}

}  // namespace
}  // namespace ostrune::formats
