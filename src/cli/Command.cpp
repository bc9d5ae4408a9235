#include "cli/Command.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ui/Dialogs.h"

namespace ostrune::cli {
namespace {

void writeBytesTo(std::FILE* stream, QByteArrayView bytes) {
  if (!bytes.isEmpty()) {
    std::fwrite(bytes.data(), 1, size_t(bytes.size()), stream);
  }
  std::fflush(stream);
}

void writeTo(std::FILE* stream, const QString& text) {
  writeBytesTo(stream, text.toLocal8Bit());
}

}  // namespace

void writeStdout(const QString& text) {
  writeTo(stdout, text);
}

void writeStdoutBytes(QByteArrayView bytes) {
  writeBytesTo(stdout, bytes);
}

void writeStderr(const QString& text) {
  writeTo(stderr, text);
}

std::optional<QString> nonUtf8Argument(const std::vector<CommandLineArgument>& arguments) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i].utf8) {
      continue;
    }
    QString where;
    if (i > 0 && arguments[i - 1].text.startsWith(QLatin1Char('-'))) {
      where = QStringLiteral(" after %1").arg(arguments[i - 1].text);
    }
    return QStringLiteral("argument \"%1\"%2 is not valid UTF-8; file names must be UTF-8")
        .arg(arguments[i].text, where);
  }
  return std::nullopt;
}

int usageError(Dialogs& dialogs, const QString& problem, const QString& usage) {
  dialogs.error(problem);
  writeStderr(usage);
  return ExitUsage;
}

namespace {

// parseCommandLine, with wrong(parser) telling of a wrong command line.
template <typename Wrong>
std::optional<int> parseWith(QCommandLineParser& parser, const QStringList& arguments,
                             const QString& usage, Wrong wrong) {
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  parser.addOption(help);
  if (!parser.parse(QStringList{toolName()} + arguments)) {
    return wrong(parser);
  }
  if (parser.isSet(help)) {
    writeStdout(usage);
    return ExitSuccess;
  }
  return std::nullopt;
}

// What is wrong with the command line the parser refused, in lower case, options with their
// dashes.
QString parserProblem(const QCommandLineParser& parser) {
  const QStringList unknown = parser.unknownOptionNames();
  if (!unknown.isEmpty()) {
    const QString& name = unknown.constFirst();
    return QStringLiteral("unknown option %1%2")
        .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
  }
  QString problem = parser.errorText();  // "Missing value after '--appdir'."
  if (problem.endsWith(QLatin1Char('.'))) {
    problem.chop(1);
  }
  if (!problem.isEmpty()) {
    problem[0] = problem.at(0).toLower();
  }
  return problem;
}

}  // namespace

std::optional<int> parseCommandLine(QCommandLineParser& parser, const QStringList& arguments,
                                    const QString& usage, Dialogs& dialogs) {
  return parseWith(parser, arguments, usage, [&](const QCommandLineParser& refused) {
    return usageError(dialogs, refused.errorText(), usage);
  });
}

QString helpHint(const QString& command) {
  return QStringLiteral("Run '%1 %2 --help' for the options.\n").arg(toolName(), command);
}

int briefUsageError(Dialogs& dialogs, const QString& problem, const QString& command) {
  dialogs.error(problem);
  writeStderr(helpHint(command));
  return ExitUsage;
}

std::optional<int> parseCommandLineBriefly(QCommandLineParser& parser, const QStringList& arguments,
                                           const QString& command, const QString& usage,
                                           Dialogs& dialogs) {
  return parseWith(parser, arguments, usage, [&](const QCommandLineParser& refused) {
    return briefUsageError(dialogs, parserProblem(refused), command);
  });
}

namespace {

// Whether this build checks for leaks at its end (AddressSanitizer's leak checker).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif
#else
constexpr bool kLeakChecked = false;
#endif

// What the commands keep until the tool ends; a build without the leak checker never frees it.
std::vector<std::shared_ptr<void>> keptData;

}  // namespace

void detail::keepUntilExit(std::shared_ptr<void> data) {
  keptData.push_back(std::move(data));
}

int endTool(int status) {
  std::fflush(nullptr);
  if (kLeakChecked) {
    keptData.clear();
    return status;
  }
  std::_Exit(status);
}

}  // namespace ostrune::cli
