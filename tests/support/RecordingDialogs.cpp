#include "RecordingDialogs.h"

namespace ostrune::test {

void RecordingDialogs::message(MessageIcon icon, const QString& caption, const QString& text) {
  shown_.push_back({icon, caption, text});
}

std::optional<QString> RecordingDialogs::answer(bool save, const FileDialogOptions& options) {
  fileRequests_.push_back({save, options});
  if (answers_.empty()) {
    return std::nullopt;
  }
  std::optional<QString> next = answers_.front();
  answers_.pop_front();
  return next;
}

std::optional<QString> RecordingDialogs::openFileName(const FileDialogOptions& options) {
  return answer(false, options);
}

std::optional<QString> RecordingDialogs::saveFileName(const FileDialogOptions& options) {
  return answer(true, options);
}

QStringList RecordingDialogs::texts() const {
  QStringList all;
  for (const Shown& s : shown_) {
    all.append(s.text);
  }
  return all;
}

}  // namespace ostrune::test
