// ostrune-cli: the program's logic for scripts and batch work, without windows. The first
// argument names the command; what follows belongs to that command.
#include <QCoreApplication>
#include <QStringList>
#include <vector>

#include "cli/CheckCommand.h"
#include "cli/Command.h"
#include "cli/PackCommand.h"
#include "cli/SampleInstallCommand.h"
#include "cli/ScanCommand.h"
#include "cli/StderrDialogs.h"
#include "cli/StockListsCommand.h"
#include "process/AppInfo.h"
#include "process/CommandLine.h"
#include "process/ProcessSetup.h"
#include "ui/HandlerGuard.h"

namespace ostrune::cli {
namespace {

// Every command of the tool, in the order the usage lists them. A new command is one more line
// here (and its source file in CMakeLists.txt).
std::vector<Command> commands() {
  return {
      scanCommand(), packCommand(), checkCommand(), stockListsCommand(), sampleInstallCommand(),
  };
}

QString usage() {
  QString text = QStringLiteral("Usage: %1 COMMAND [OPTIONS]\n\nCommands:\n").arg(toolName());
  for (const Command& command : commands()) {
    text +=
        QStringLiteral("  %1 %2\n      %3\n").arg(command.name, command.synopsis, command.summary);
  }
  text += QStringLiteral(
              "\nRun \"%1 COMMAND --help\" for the options of a command,\n"
              "and \"%1 --version\" for its version.\n")
              .arg(toolName());
  return text;
}

int dispatch(const std::vector<CommandLineArgument>& commandLine, Dialogs& dialogs) {
  if (const std::optional<QString> problem = nonUtf8Argument(commandLine)) {
    dialogs.error(*problem);
    return ExitUsage;
  }
  QStringList arguments;
  for (const CommandLineArgument& argument : commandLine) {
    arguments.append(argument.text);
  }
  // Without a command the tool cannot know what was meant: that is a wrong command line.
  if (arguments.isEmpty()) {
    writeStderr(usage());
    return ExitUsage;
  }
  if (arguments.first() == QLatin1String("--help") || arguments.first() == QLatin1String("-h")) {
    writeStdout(usage());
    return ExitSuccess;
  }
  if (arguments.first() == QLatin1String("--version")) {
    writeStdout(QStringLiteral("%1 %2\n").arg(toolName(), applicationVersion()));
    return ExitSuccess;
  }
  const QString& name = arguments.first();
  for (const Command& command : commands()) {
    if (command.name == name) {
      return command.run(arguments.mid(1), dialogs);
    }
  }
  dialogs.error(QStringLiteral("unknown command \"%1\"").arg(name));
  writeStderr(helpHint({}) + QLatin1Char('\n'));
  return ExitUsage;
}

}  // namespace
}  // namespace ostrune::cli

int main(int argc, char** argv) {
  ostrune::ignoreFileSizeLimitSignal();
  ostrune::growHeapInLargeSteps();
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(ostrune::cli::toolName());
  ostrune::readLoggingRulesNow();
  ostrune::cli::StderrDialogs dialogs;
  // Whatever a command lets through (memory running out, say) is reported, never an abort.
  int status = ostrune::cli::ExitFailure;
  ostrune::runHandler(dialogs, [&] {
    status = ostrune::cli::dispatch(ostrune::commandLineArguments(argc, argv), dialogs);
  });
  return ostrune::cli::endTool(status);
}
