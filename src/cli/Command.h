#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "process/CommandLine.h"
#include "ui/Dialogs.h"

class QCommandLineParser;

namespace ostrune::cli {

// The exit statuses of every command.
constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;  // the work failed; the reason went to standard error
constexpr int ExitUsage = 2;    // the command line was wrong; why went to standard error
constexpr int ExitLeftOut = 3;  // pack: the archive was written, but files that exist were left
                                // out (each named on standard error); check: files that the
                                // archive's maps need are missing

// One command of ostrune-cli. main.cpp keeps the table of commands and dispatches on the first
// argument; a command gets the arguments that follow its name.
struct Command {
  QString name;      // the first argument that selects it, e.g. "stock-lists"
  QString synopsis;  // its arguments for the usage text, e.g. "--install DIR [--out DIR]"
  QString summary;   // one line saying what it does
  // Its whole help text, which --help prints.
  QString (*usage)();
  // Runs the command; returns one of the exit statuses above. Messages go through dialogs.
  int (*run)(const QStringList& arguments, Dialogs& dialogs);
};

// What a command builds that lives to the end of the process: a new T, kept until the tool ends
// (endTool), where the system takes all its memory back at once instead of having it freed piece
// by piece (the lists of a package of 20,000 files are some 100,000 allocations). A build with the
// leak checker frees it then, as everything else.
template <typename T>
T& keptUntilExit();
// Ends the tool with status once its command has run: the output is flushed, and what is kept
// until exit, the application object and the library data are left to the system. In a build
// with the leak checker it is freed instead, and the caller returns status from main.
int endTool(int status);

// The tool's name as the usage texts show it.
inline QString toolName() {
  return QStringLiteral("ostrune-cli");
}

// Write text as it stands, in the system's 8-bit encoding, and flush.
void writeStdout(const QString& text);
// Bytes already in the system's 8-bit encoding, as writeStdout makes them.
void writeStdoutBytes(QByteArrayView bytes);
void writeStderr(const QString& text);

// The message for the first argument that is not valid UTF-8, or nullopt when all are. Such an
// argument would name another file than the one meant (names reach the file system as UTF-8),
// so the tool refuses it before any command runs, naming the argument and the option before it:
//   argument "out\xFF" after --out is not valid UTF-8; file names must be UTF-8
std::optional<QString> nonUtf8Argument(const std::vector<CommandLineArgument>& arguments);

// The one form of every message of the tool: one line, "error: ", "warning: " or
// "information: " and the text, begun in lower case, without a final full stop, each line break
// of the text a blank:
//   error: cannot open file none.kml
// A plain message box (the archive component's) reports a failure in the tool: an error. The
// first letter stays as it is when the first word is a name rather than a word of the sentence
// (BSP, Kingpin.exe, City1.bsp, a path).
QString messageLine(MessageIcon icon, const QString& text);

// The line after a wrong command line that says where the options are told:
//   Run 'ostrune-cli pack --help' for the options.
// For an empty command name, the tool's own: "Run 'ostrune-cli --help' for the commands."
QString helpHint(const QString& commandName);

// Reports a wrong command line of command: "error: <problem>" through dialogs, then the command's
// helpHint on standard error. Returns ExitUsage.
int usageError(Dialogs& dialogs, const QString& problem, const Command& command);

// Parses a command's arguments (those after its name) with parser, which holds the command's own
// options; -h/--help is added here. Returns the command's exit status when it ends here: a wrong
// command line (through usageError, an option named as it is given: "unknown option --bogus",
// "missing value after --out") or --help (the command's usage on standard output, ExitSuccess);
// nullopt when the command goes on with the parsed values.
std::optional<int> parseCommandLine(QCommandLineParser& parser, const QStringList& arguments,
                                    const Command& command, Dialogs& dialogs);

namespace detail {
// Keeps data until endTool().
void keepUntilExit(std::shared_ptr<void> data);
}  // namespace detail

template <typename T>
T& keptUntilExit() {
  auto data = std::make_shared<T>();
  T& kept = *data;
  detail::keepUntilExit(std::move(data));
  return kept;
}

}  // namespace ostrune::cli
