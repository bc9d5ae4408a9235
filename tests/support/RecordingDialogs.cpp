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
  // Taken apart rather than copied whole: GCC's optimizer warns, wrongly, that a copied
  // optional<QString> may be used uninitialized.
  const bool given = answers_.front().has_value();
  QString next = given ? *answers_.front() : QString();
  answers_.pop_front();
  if (!given) {
    return std::nullopt;
  }
  return next;
}

std::optional<QString> RecordingDialogs::openFileName(const FileDialogOptions& options) {
  return answer(false, options);
}

std::optional<QString> RecordingDialogs::saveFileName(const FileDialogOptions& options) {
  return answer(true, options);
}

bool RecordingDialogs::question(const QString& text) {
  questions_.append(text);
  if (questionAnswers_.empty()) {
    return false;
  }
  const bool yes = questionAnswers_.front();
  questionAnswers_.pop_front();
  return yes;
}

QStringList RecordingDialogs::texts() const {
  QStringList all;
  for (const Shown& s : shown_) {
    all.append(s.text);
  }
  return all;
}

}  // namespace ostrune::test
