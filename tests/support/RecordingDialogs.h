#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

#include "ui/Dialogs.h"

namespace ostrune::test {

// The dialog seam for tests: keeps every message box (icon, caption, text) in order, answers the
// file dialogs from a script (an empty answer is a Cancel), and keeps what each dialog was
// asked to show.
class RecordingDialogs : public Dialogs {
 public:
  struct Shown {
    MessageIcon icon;
    QString caption;
    QString text;
    bool operator==(const Shown&) const = default;
  };
  struct FileRequest {
    bool save;
    FileDialogOptions options;
  };

  void message(MessageIcon icon, const QString& caption, const QString& text) override;
  std::optional<QString> openFileName(const FileDialogOptions& options) override;
  std::optional<QString> saveFileName(const FileDialogOptions& options) override;
  // Keeps the question and answers it from a script; No once the script is used up.
  bool question(const QString& text) override;

  // Queues the answer of the next file dialog; nullopt cancels it.
  void answerFileDialog(std::optional<QString> answer) { answers_.push_back(std::move(answer)); }

  // Queues the answer of the next question.
  void answerQuestion(bool yes) { questionAnswers_.push_back(yes); }
  const QStringList& questions() const { return questions_; }

  const std::vector<Shown>& shown() const { return shown_; }
  QStringList texts() const;
  const std::vector<FileRequest>& fileRequests() const { return fileRequests_; }
  void clear() {
    shown_.clear();
    questions_.clear();
  }

 private:
  std::optional<QString> answer(bool save, const FileDialogOptions& options);

  std::vector<Shown> shown_;
  std::deque<std::optional<QString>> answers_;
  std::vector<FileRequest> fileRequests_;
  QStringList questions_;
  std::deque<bool> questionAnswers_;
};

}  // namespace ostrune::test
