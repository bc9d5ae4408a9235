#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "process/CommandLine.h"

namespace ostrune {
class Dialogs;
}

class QCommandLineParser;

namespace ostrune::cli {

// The exit statuses of every command.
constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;  // the work failed; the reason went to standard error
constexpr int ExitUsage = 2;    // the command line was wrong; why (and mostly the usage) went to
                                // standard error
constexpr int ExitLeftOut = 3;  // pack: the archive was written, but files that exist were left
                                // out (each named on standard error); check: files that the
                                // archive's maps need are missing

// One command of ostrune-cli. main.cpp keeps the table of commands and dispatches on the first
// argument; a command gets the arguments that follow its name.
struct Command {
  QString name;      // the first argument that selects it, e.g. "stock-lists"
  QString synopsis;  // its arguments for the usage text, e.g. "--install DIR [--out DIR]"
  QString summary;   // one line saying what it does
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

// Reports a wrong command line: "error: <problem>" through dialogs, then usage on standard
// error. Returns ExitUsage.
int usageError(Dialogs& dialogs, const QString& problem, const QString& usage);

// Parses a command's arguments (those after its name) with parser, which holds the command's own
// options; -h/--help is added here. Returns the command's exit status when it ends here: a wrong
// command line (through usageError) or --help (usage on standard output, ExitSuccess); nullopt
// when the command goes on with the parsed values.
std::optional<int> parseCommandLine(QCommandLineParser& parser, const QStringList& arguments,
                                    const QString& usage, Dialogs& dialogs);

// The line that ends the report of a wrong command line of the command named command:
//   Run 'ostrune-cli check --help' for the options.
QString helpHint(const QString& command);

// Reports a wrong command line in one line, "error: <problem>", then helpHint(command) on
// standard error. Returns ExitUsage.
int briefUsageError(Dialogs& dialogs, const QString& problem, const QString& command);

// parseCommandLine for a command whose wrong command line is reported by briefUsageError, the
// parser's problem in lower case with its options' dashes ("unknown option --bogus").
std::optional<int> parseCommandLineBriefly(QCommandLineParser& parser, const QStringList& arguments,
                                           const QString& command, const QString& usage,
                                           Dialogs& dialogs);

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
