#include "cli/Command.h"

#include <cstdio>

#include "platform/Dialogs.h"

namespace ostrune::cli {
namespace {

void writeTo(std::FILE* stream, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
  std::fflush(stream);
}

}  // namespace

void writeStdout(const QString& text) {
  writeTo(stdout, text);
}

void writeStderr(const QString& text) {
  writeTo(stderr, text);
}

int usageError(Dialogs& dialogs, const QString& problem, const QString& usage) {
  dialogs.error(problem);
  writeStderr(usage);
  return ExitUsage;
}

}  // namespace ostrune::cli
