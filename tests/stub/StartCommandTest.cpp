#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/StartCommand.h"

namespace ostrune::sfx {
namespace {

// A program as the command names it, and where the search must find it ("" for nowhere).
struct ProgramCase {
  std::string program;
  std::string path;
  FoundProgram::Place place;
};

void expectFound(const FoundProgram& found, const ProgramCase& c) {
  EXPECT_EQ(found.path, c.path) << c.program;
  EXPECT_EQ(found.place, c.place) << c.program;
}

TEST(StartCommandTest, TheBarSeparatesProgramAndArgumentAndTheFolderTakesThePlaceOfItsMark) {
  struct Case {
    std::string text;
    std::string folder;
    std::string program;
    std::string arguments;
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
    EXPECT_EQ(command.arguments, c.arguments) << c.text;
  }
  EXPECT_TRUE(expandCommandLine("  |x", "C:\\x").empty());
}

TEST(StartCommandTest, QuotedArgumentsReachTheProgramAsOneArgumentWhateverTheyHold) {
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
  EXPECT_EQ(expandCommandLine("setup.exe", "C:\\x").processCommandLine(), "\"setup.exe\"");
  EXPECT_EQ(expandCommandLine("notepad.exe|a b", "C:\\x").display(), "notepad.exe a b");
}

// The argument text is the mapper's, word for word, so that a game that splits its command line
// gets the words; only the paths that "><" begins are quoted, as one argument each, where they
// hold a blank.
TEST(StartCommandTest, TheArgumentTextReachesTheProgramAsWrittenWithTheFoldersPathsQuoted) {
  const std::string blank = "C:\\Program Files\\Kingpin";
  const std::string plain = "C:\\Kingpin";
  const struct Case {
    std::string text;
    std::string folder;
    std::string line;
  } cases[] = {
      {"argv.exe|+set game mymod +map mymap", blank, "\"argv.exe\" +set game mymod +map mymap"},
      {"argv.exe|><\\read me.txt", blank, "\"argv.exe\" \"" + blank + "\\read me.txt\""},
      {"argv.exe|><\\read me.txt", plain, "\"argv.exe\" \"" + plain + "\\read me.txt\""},
      {"notepad.exe|><Readme.txt", plain, "\"notepad.exe\" " + plain + "\\Readme.txt"},
      {"notepad.exe|><Readme.txt", blank, "\"notepad.exe\" \"" + blank + "\\Readme.txt\""},
      {"kingpin.exe|+map x -dir >< -log ><log.txt", blank,
       "\"kingpin.exe\" +map x -dir \"" + blank + "\\\\\" -log \"" + blank + "\\log.txt\""},
      {"a.exe|--dir=><maps /s", blank, "\"a.exe\" \"--dir=" + blank + "\\maps\" /s"},
      // A path that ends in a backslash (the folder itself) names nothing that goes on after a
      // blank: the next word is a word of its own.
      {"a.exe|-dir >< mymod", plain, "\"a.exe\" -dir " + plain + "\\ mymod"},
      {"a.exe|-dir >< mymod", blank, "\"a.exe\" -dir \"" + blank + "\\\\\" mymod"},
      {"a.exe|><maps\\ x.bsp", plain, "\"a.exe\" " + plain + "\\maps\\ x.bsp"},
      // The mapper's own quotes stay; the backslash that ends the folder before one is doubled.
      {"a.exe|\"><read me.txt\" plain", blank, "\"a.exe\" \"" + blank + "\\read me.txt\" plain"},
      {"a.exe|\"><\"", blank, "\"a.exe\" \"" + blank + "\\\\\""},
      // Quotes around the file name alone leave the folder outside them: where the folder holds a
      // blank, the word is quoted whole, as the one argument that it reads as in a folder without.
      {"a.exe|><\"read me.txt\" plain", blank, "\"a.exe\" \"" + blank + "\\read me.txt\" plain"},
      {"a.exe|--dir=><\"my maps\"", blank, "\"a.exe\" \"--dir=" + blank + "\\my maps\""},
      {"a.exe|><\"read me.txt\"", plain, "\"a.exe\" " + plain + "\\\\\"read me.txt\""},
      {"a.exe|say \"hi there\"  twice", blank, "\"a.exe\" say \"hi there\"  twice"},
      {"a.exe|  spaced  ", blank, "\"a.exe\" spaced"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expandCommandLine(c.text, c.folder).processCommandLine(), c.line) << c.text;
  }
}

// The program is looked for where the package put it and where the system keeps its own, never
// beside the installer or in the current folder (here C:\\Users\\me\\Downloads, which holds a
// copy of every program the commands name).
TEST(StartCommandTest,
     AProgramIsFoundInTheExtractionFolderTheSystemFoldersOrPathButNotBesideTheInstaller) {
  const std::set<std::string> files = {
      "C:\\Users\\me\\Downloads\\notepad.exe",
      "C:\\Users\\me\\Downloads\\hello.exe",
      "C:\\Users\\me\\Downloads\\tool.exe",
      "C:\\Users\\me\\Downloads\\tools\\a.exe",
      "C:\\Kingpin\\hello.exe",
      "C:\\Kingpin\\kingpin.exe",
      "C:\\Kingpin\\tools\\a.exe",
      "C:\\Kingpin\\readme",
      "C:\\Kingpin\\main\\notepad.exe",
      "C:\\windows\\system32\\notepad.exe",
      "C:\\windows\\notepad.exe",
      "C:\\windows\\regedit.exe",
      "C:\\Program Files\\Tool\\tool.exe",
      "D:\\a.exe",
      "C:\\a.exe",
      "\\\\server\\share\\a.exe",
  };
  ProgramSearch search;
  search.extractionFolder = "C:\\Kingpin";
  search.systemFolders = {"C:\\windows\\system32", "C:\\windows"};
  search.pathVariable =
      ".;;C:\\Users\\me\\Downloads\\..;tools; \"C:\\Program Files\\Tool\" ;C:\\windows";
  search.isFile = [&files](const std::string& path) { return files.count(path) != 0; };
  using Place = FoundProgram::Place;
  const ProgramCase cases[] = {
      {"notepad.exe", "C:\\windows\\system32\\notepad.exe", Place::SystemFolder},
      {"notepad", "C:\\windows\\system32\\notepad.exe", Place::SystemFolder},
      {"regedit.exe", "C:\\windows\\regedit.exe", Place::SystemFolder},
      {"hello.exe", "C:\\Kingpin\\hello.exe", Place::ExtractionFolder},
      {"HELLO", "", Place::Nowhere},  // the fake file system here tells letter case apart
      {"kingpin", "C:\\Kingpin\\kingpin.exe", Place::ExtractionFolder},
      {"readme", "C:\\Kingpin\\readme", Place::ExtractionFolder},
      {"tool.exe", "C:\\Program Files\\Tool\\tool.exe", Place::PathVariable},
      {"C:\\Kingpin\\hello.exe", "C:\\Kingpin\\hello.exe", Place::Named},
      {"C:/Kingpin/hello.exe", "C:\\Kingpin\\hello.exe", Place::Named},
      {"C:\\Users\\me\\Downloads\\hello.exe", "C:\\Users\\me\\Downloads\\hello.exe", Place::Named},
      {"tools\\a.exe", "C:\\Kingpin\\tools\\a.exe", Place::Named},
      {"tools\\a", "C:\\Kingpin\\tools\\a.exe", Place::Named},
      {"main\\notepad.exe", "C:\\Kingpin\\main\\notepad.exe", Place::Named},
      {"\\a.exe", "C:\\a.exe", Place::Named},
      {"D:a.exe", "D:\\a.exe", Place::Named},
      {"\\\\server\\share\\a.exe", "\\\\server\\share\\a.exe", Place::Named},
      {"missing.exe", "", Place::Nowhere},
      {"C:\\Kingpin\\missing.exe", "", Place::Nowhere},
  };
  for (const ProgramCase& c : cases) {
    const FoundProgram found = findProgram(c.program, search);
    expectFound(found, c);
    // Only the system folder and the Windows folder hold the system's programs; a folder of PATH
    // may be anyone's.
    EXPECT_EQ(found.isSystemProgram(), c.place == Place::SystemFolder) << c.program;
  }
  // On a share, a name that begins with a backslash is taken on the share.
  search.extractionFolder = "\\\\server\\share\\maps";
  EXPECT_EQ(findProgram("\\a.exe", search).path, "\\\\server\\share\\a.exe");
}

// A PATH entry that is not a full path (".", an empty one, "tools", "..\\bin") names a folder
// in the current folder, which for an installer is where it was downloaded: no such entry is
// searched, and the full entries after them still are.
// A batch file runs through the command processor, where a "&" in the folder would begin a
// command of its own: such a folder never reaches a batch file's command line. Programs, and
// batch files that do not take the folder, are not concerned.
TEST(StartCommandTest, AFolderThatTheCommandProcessorWouldReadNeverReachesABatchFile) {
  struct Case {
    const char* program;
    const char* text;
    const char* folder;
    char expected;
  };
  const Case cases[] = {
      {"C:\\R&calc\\setup.bat", "setup.bat|><", "C:\\R&calc", '&'},
      {"C:\\x\\SETUP.CMD", "setup.cmd|-dir ><", "C:\\100%", '%'},
      {"C:\\x\\setup.Bat", "setup.bat|\"><\\a b\"", "C:\\a^b", '^'},
      {"C:\\R&calc\\setup.exe", "setup.exe|><", "C:\\R&calc", 0},
      {"C:\\R&calc\\setup.bat", "setup.bat|+map city1", "C:\\R&calc", 0},
      {"C:\\R&calc\\><\\setup.bat", "><\\setup.bat", "C:\\R&calc", 0},
      {"C:\\Kingpin\\setup.bat", "setup.bat|><", "C:\\Kingpin", 0},
      {"bat", "bat|><", "C:\\a&b", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(commandProcessorCharacter(c.program, c.text, c.folder), c.expected)
        << c.program << " " << c.text << " " << c.folder;
  }
}

TEST(StartCommandTest, RelativePathEntriesAreNeverSearched) {
  const std::string current = "C:\\Users\\me\\Downloads\\";
  const std::set<std::string> files = {
      current + "setup.exe",
      current + "tools\\a.exe",
      current + "..\\bin\\b.exe",
      "C:\\Tools\\c.exe",
  };
  ProgramSearch search;
  search.extractionFolder = "C:\\Kingpin";
  search.systemFolders = {"C:\\windows\\system32"};
  search.pathVariable = ".;;tools;..\\bin; \".\" ;C:\\Tools";
  std::vector<std::string> notFull;
  // As for Windows, a path that is not full is taken in the current folder.
  search.isFile = [&](const std::string& path) {
    if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') {
      return files.count(path) != 0;
    }
    notFull.push_back(path);
    const bool dot = path.rfind(".\\", 0) == 0;  // ".\\setup.exe"
    return files.count(current + path.substr(dot ? 2 : 0)) != 0;
  };
  using Place = FoundProgram::Place;
  const ProgramCase cases[] = {
      {"setup", "", Place::Nowhere},
      {"a.exe", "", Place::Nowhere},
      {"b", "", Place::Nowhere},
      {"c", "C:\\Tools\\c.exe", Place::PathVariable},
  };
  for (const ProgramCase& c : cases) {
    notFull.clear();
    expectFound(findProgram(c.program, search), c);
    EXPECT_EQ(notFull, std::vector<std::string>{}) << c.program;
  }
}

}  // namespace
}  // namespace ostrune::sfx
