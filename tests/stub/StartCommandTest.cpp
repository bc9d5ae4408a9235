#include <gtest/gtest.h>

#include "core/StartCommand.h"

namespace ostrune::sfx {
namespace {

TEST(StartCommandTest, TheBarSeparatesProgramAndArgumentAndTheFolderTakesThePlaceOfItsMark) {
  struct Case {
    std::string text;
    std::string folder;
    std::string program;
    std::string argument;
  };
  const Case cases[] = {
      {"notepad.exe|><Readme.txt", "C:\\Kingpin", "notepad.exe", "C:\\Kingpin\\Readme.txt"},
      {"notepad.exe|><\\main\\maps\\k9combo_readme.txt", "C:\\Kingpin", "notepad.exe",
       "C:\\Kingpin\\main\\maps\\k9combo_readme.txt"},
      {"notepad.exe|><Readme.txt", "C:\\Kingpin\\", "notepad.exe", "C:\\Kingpin\\Readme.txt"},
      {"notepad.exe|><Readme.txt", "C:\\", "notepad.exe", "C:\\Readme.txt"},
      {"><kingpin.exe|+map city1", "D:\\Games\\Kingpin", "D:\\Games\\Kingpin\\kingpin.exe",
       "+map city1"},
      {"  \"C:\\Program Files\\Viewer\\view.exe\"  |  a b  ", "C:\\x",
       "C:\\Program Files\\Viewer\\view.exe", "a b"},
      {"setup.exe", "C:\\x", "setup.exe", ""},
      {"cmd.exe|/c del x & calc", "C:\\x", "cmd.exe", "/c del x & calc"},
      {"a.exe|b|c", "C:\\x", "a.exe", "b|c"},
      {"|><x", "C:\\x", "", "C:\\x\\x"},
      {"", "C:\\x", "", ""},
  };
  for (const Case& c : cases) {
    const StartCommand command = expandCommandLine(c.text, c.folder);
    EXPECT_EQ(command.program, c.program) << c.text;
    EXPECT_EQ(command.argument, c.argument) << c.text;
  }
  EXPECT_TRUE(expandCommandLine("  |x", "C:\\x").empty());
}

TEST(StartCommandTest, TheArgumentReachesTheProgramAsOneArgumentWhateverItHolds) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"two words", "\"two words\""},
      {"", "\"\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\dir\\", "\"C:\\dir\\\\\""},
      {"a\\\\b", "\"a\\\\b\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
      {"x & del *", "\"x & del *\""},
  };
  for (const auto& [argument, quoted] : cases) {
    EXPECT_EQ(quoteArgument(argument), quoted) << argument;
  }
  EXPECT_EQ(expandCommandLine("notepad.exe|><Read me.txt", "C:\\My Maps").processCommandLine(),
            "\"notepad.exe\" \"C:\\My Maps\\Read me.txt\"");
  EXPECT_EQ(expandCommandLine("setup.exe", "C:\\x").processCommandLine(), "\"setup.exe\"");
  EXPECT_EQ(expandCommandLine("notepad.exe|a b", "C:\\x").display(), "notepad.exe a b");
}

}  // namespace
}  // namespace ostrune::sfx
