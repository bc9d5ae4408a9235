#pragma once

#include <string>
#include <string_view>

namespace ostrune::sfx {

// The command that the package runs after extracting: a program and at most one argument.
// It is started directly (CreateProcess), never through a shell, so nothing in the texts can
// add a second command.
struct StartCommand {
  std::string program;   // UTF-8
  std::string argument;  // UTF-8; empty for none

  bool empty() const { return program.empty(); }
  // The command line that CreateProcess gets: the program in quotes, then the argument
  // quoted as one argument, so that spaces and quotes in either reach the program unchanged.
  std::string processCommandLine() const;
  // How the command is shown to the user.
  std::string display() const;
};

// Reads the command text of the settings block: "|" separates the program from its argument,
// and every "><" stands for the chosen folder (folder, without a final backslash, then a
// backslash, unless the text goes on with one). Spaces around both halves are dropped, and
// quotes around the program too, since no Windows file name holds a quote.
StartCommand expandCommandLine(std::string_view text, std::string_view folder);

// One argument quoted as Windows programs split their command lines: in quotes, with each quote
// and the backslashes before it escaped by backslashes.
std::string quoteArgument(std::string_view argument);

}  // namespace ostrune::sfx
