#include "cli/Command.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <algorithm>
#include <cstdio>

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

bool holdsControlCharacter(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
           c.category() == QChar::Separator_Paragraph;
  });
}

QString withControlsEscaped(const QString& text) {
  QString shown;
  for (const QChar c : text) {
    if (holdsControlCharacter(QString(c))) {
      const bool latin1 = c.unicode() < 0x100;
      shown += (latin1 ? QStringLiteral("\\x") : QStringLiteral("\\u")) +
               QString::number(c.unicode(), 16).toUpper().rightJustified(latin1 ? 2 : 4, u'0');
    } else {
      shown += c;
    }
  }
  return shown;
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

std::optional<int> parseCommandLine(QCommandLineParser& parser, const QStringList& arguments,
                                    const QString& usage, Dialogs& dialogs) {
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  parser.addOption(help);
  if (!parser.parse(QStringList{toolName()} + arguments)) {
    return usageError(dialogs, parser.errorText(), usage);
  }
  if (parser.isSet(help)) {
    writeStdout(usage);
    return ExitSuccess;
  }
  return std::nullopt;
}

}  // namespace ostrune::cli
