#pragma once

#include <cstdio>

#include "ui/Dialogs.h"

namespace ostrune::cli {

// The dialog seam of the command-line tool, where nobody can click: every message box becomes
// one line on standard error in the tool's one form (messageLine: "error: cannot open file x").
// The caption is left out: it is fixed per kind. Every file dialog answers as if cancelled.
class StderrDialogs : public Dialogs {
 public:
  // stream: where the lines go; standard error unless a test passes another.
  explicit StderrDialogs(std::FILE* stream = stderr) : stream_(stream) {}

  void message(MessageIcon icon, const QString& caption, const QString& text) override;
  std::optional<QString> openFileName(const FileDialogOptions& options) override;
  std::optional<QString> saveFileName(const FileDialogOptions& options) override;

 private:
  std::FILE* stream_;
};

}  // namespace ostrune::cli
