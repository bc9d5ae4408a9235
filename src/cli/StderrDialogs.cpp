#include "cli/StderrDialogs.h"

namespace ostrune::cli {

QString StderrDialogs::lineFor(MessageIcon icon, const QString& text) {
  QString line;
  switch (icon) {
    case MessageIcon::Warning:
      line = QStringLiteral("warning: ");
      break;
    case MessageIcon::Error:
      line = QStringLiteral("error: ");
      break;
    case MessageIcon::Information:
      line = QStringLiteral("information: ");
      break;
    case MessageIcon::None:
      break;
  }
  // CR LF, a lone LF and a lone CR each break a line in a message box; each becomes one blank.
  line.reserve(line.size() + text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
      continue;  // the LF that follows gives the blank
    }
    line += (c == QLatin1Char('\r') || c == QLatin1Char('\n')) ? QLatin1Char(' ') : c;
  }
  return line;
}

void StderrDialogs::message(MessageIcon icon, const QString& /*caption*/, const QString& text) {
  const QByteArray bytes = (lineFor(icon, text) + QLatin1Char('\n')).toLocal8Bit();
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
