#include "cli/Command.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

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

QString messageLine(MessageIcon icon, const QString& text) {
  QString line;
  switch (icon) {
    case MessageIcon::Warning:
      line = QStringLiteral("warning: ");
      break;
    case MessageIcon::Information:
      line = QStringLiteral("information: ");
      break;
    case MessageIcon::Error:
    case MessageIcon::None:
      line = QStringLiteral("error: ");
      break;
  }
  // CR LF, a lone LF and a lone CR each break a line in a message box; each becomes one blank.
  QString sentence;
  sentence.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
      continue;  // the LF that follows gives the blank
    }
    sentence += (c == QLatin1Char('\r') || c == QLatin1Char('\n')) ? QLatin1Char(' ') : c;
  }
  // A word of the sentence is a capital and small letters, followed by a blank or a punctuation
  // mark; a name holds capitals only, or goes on with a digit, a slash or a dot and more letters
  // (BSP, City1.bsp, Kingpin.exe).
  qsizetype wordEnd = 0;
  while (wordEnd < sentence.size() && sentence.at(wordEnd).isLetter()) {
    ++wordEnd;
  }
  const auto nameGoesOn = [&sentence](qsizetype at) {
    if (at >= sentence.size()) {
      return false;
    }
    const QChar c = sentence.at(at);
    const bool dotInName =
        c == QLatin1Char('.') && at + 1 < sentence.size() && sentence.at(at + 1).isLetterOrNumber();
    return c.isNumber() || c == QLatin1Char('_') || c == QLatin1Char('/') ||
           c == QLatin1Char('\\') || dotInName;
  };
  const bool word = wordEnd >= 2 && sentence.at(0).isUpper() &&
                    std::all_of(sentence.begin() + 1, sentence.begin() + wordEnd,
                                [](QChar c) { return c.isLower(); }) &&
                    !nameGoesOn(wordEnd);
  if (word) {
    sentence[0] = sentence.at(0).toLower();
  }
  if (sentence.endsWith(QLatin1Char('.')) && !sentence.endsWith(QLatin1String(".."))) {
    sentence.chop(1);
  }
  return line + sentence;
}

QString helpHint(const QString& commandName) {
  if (commandName.isEmpty()) {
    return QStringLiteral("Run '%1 --help' for the commands.").arg(toolName());
  }
  return QStringLiteral("Run '%1 %2 --help' for the options.").arg(toolName(), commandName);
}

int usageError(Dialogs& dialogs, const QString& problem, const Command& command) {
  dialogs.error(problem);
  writeStderr(helpHint(command.name) + QLatin1Char('\n'));
  return ExitUsage;
}

namespace {

// An option as the command line gave it, with its dashes: "--bogus", "-x".
QString optionAsGiven(const QString& name, const QStringList& arguments) {
  for (const QString& argument : arguments) {
    if (argument == QLatin1String("--")) {
      break;
    }
    const QString longForm = QStringLiteral("--") + name;
    if (argument == longForm || argument.startsWith(longForm + QLatin1Char('='))) {
      return longForm;
    }
  }
  return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// What is wrong with a command line that the parser refused, in the tool's words.
QString parseProblem(const QCommandLineParser& parser, const QStringList& arguments) {
  if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty()) {
    return QStringLiteral("unknown option %1").arg(optionAsGiven(unknown.first(), arguments));
  }
  // The parser's other texts quote the argument ("Missing value after '--out'."): the argument is
  // shown as it stands, as every message of the tool shows options.
  QString problem = parser.errorText();
  problem.remove(QLatin1Char('\''));
  return problem;
}

}  // namespace

std::optional<int> parseCommandLine(QCommandLineParser& parser, const QStringList& arguments,
                                    const Command& command, Dialogs& dialogs) {
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  parser.addOption(help);
  if (!parser.parse(QStringList{toolName()} + arguments)) {
    return usageError(dialogs, parseProblem(parser, arguments), command);
  }
  if (parser.isSet(help)) {
    writeStdout(command.usage());
    return ExitSuccess;
  }
  return std::nullopt;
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
