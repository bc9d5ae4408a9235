#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrune::sfx {

// The command that the package runs after extracting: a program and the argument text that the
// mapper wrote for it. It is started directly (CreateProcess), never through a shell, so nothing
// in the texts can add a second command; only a batch file runs through the command processor,
// and no folder that the processor would read reaches it (commandProcessorCharacter).
struct StartCommand {
  std::string program;    // UTF-8
  std::string arguments;  // UTF-8, as the program's command line gets it; empty for none

  bool empty() const { return program.empty(); }
  // The command line that CreateProcess gets: the program in quotes, so that blanks in its path
  // reach it unchanged, then the argument text.
  std::string processCommandLine() const;
  // How the command is shown to the user.
  std::string display() const;
};

// Reads the command text of the settings block: "|" separates the program from its argument
// text, and every "><" stands for the chosen folder (folder, without a final backslash, then a
// backslash, unless the text goes on with one). Spaces around both halves are dropped, and
// quotes around the program too, since no Windows file name holds a quote.
//
// The argument text is the mapper's, word for word ("+set game mymod +map mymap" gives the game
// five arguments), but for the paths that "><" begins: such a word names a file or folder of the
// chosen folder, and the words after it belong to that name (a file name may hold blanks) up to
// the next word that begins like an option ("+", "-", "/") or holds "><" or a quote, and never
// past a backslash that ends it (">< mymod" is the folder, then a word). The path is quoted as
// one argument when it holds a blank, the folder's or its own. A word that the mapper quoted is
// left as written.
StartCommand expandCommandLine(std::string_view text, std::string_view folder);

// Where the program of a command is looked for. Windows' own search for a program that
// CreateProcess is given without a path begins in the folder of the program that starts it and
// in the current folder: for an installer, the Downloads folder, where anyone's file may lie.
// This search never looks there.
struct ProgramSearch {
  std::string extractionFolder;            // the chosen folder, full, without a final backslash
  std::vector<std::string> systemFolders;  // the system folder, then the Windows folder
  std::string pathVariable;                // the value of PATH
  std::function<bool(const std::string&)> isFile;  // whether a full path names a file
};

// A program found, with its full path, and where it was found.
struct FoundProgram {
  enum class Place { Nowhere, Named, ExtractionFolder, SystemFolder, PathVariable };

  std::string path;
  Place place = Place::Nowhere;

  bool found() const { return place != Place::Nowhere; }
  // Found by name in the system folder or the Windows folder. A folder of PATH may be anyone's:
  // installers of other programs put theirs there, and a user may add any folder.
  bool isSystemProgram() const { return place == Place::SystemFolder; }
};

// Finds the program of a command. A name with a folder is taken as it stands when it is full
// ("C:\x\a.exe", "\\server\share\a.exe"), within the extraction folder when it is relative
// ("tools\a.exe"), and on the extraction folder's drive when it begins with a backslash. A bare
// name is looked for in the extraction folder, then in the system folders, then in the folders of
// PATH that are full paths. A name without an extension is tried with ".exe" first, as Windows
// does.
FoundProgram findProgram(const std::string& program, const ProgramSearch& search);

// Windows starts a batch file (".bat", ".cmd") through its command processor, which reads "&",
// "^" and "%" in the command line as its own: "&" ends the command and begins another. The folder
// comes from the player, or from the installer's own file name, which anyone can rename, so a
// folder holding one of them must not reach a batch file's command line. The first such
// character of folder when the program at programPath is a batch file and the command text puts
// the folder in its arguments ("><"); 0 otherwise.
char commandProcessorCharacter(std::string_view programPath, std::string_view commandText,
                               std::string_view folder);

// One argument quoted as Windows programs split their command lines: in quotes, with each quote
// and the backslashes before it escaped by backslashes.
std::string quoteArgument(std::string_view argument);

}  // namespace ostrune::sfx
