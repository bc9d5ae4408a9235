#include "cli/StderrDialogs.h"

#include "cli/Command.h"

namespace ostrune::cli {

void StderrDialogs::message(MessageIcon icon, const QString& /*caption*/, const QString& text) {
  const QByteArray bytes = (messageLine(icon, text) + QLatin1Char('\n')).toLocal8Bit();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream_);
  std::fflush(stream_);
}

std::optional<QString> StderrDialogs::openFileName(const FileDialogOptions& /*options*/) {
  return std::nullopt;
}

std::optional<QString> StderrDialogs::saveFileName(const FileDialogOptions& /*options*/) {
  return std::nullopt;
}

}  // namespace ostrune::cli
