#pragma once

#include <QString>
#include <optional>

namespace ostrune {

// The icon of a modal message box. Every box has exactly one OK button.
enum class MessageIcon { Warning, Error, Information, None };

// What a file-open or file-save dialog is asked to show.
struct FileDialogOptions {
  QString title;
  QString initialDir;
  QString filter;                 // "Label (*.ext)|*.ext", entries separated by "|"
  QString defaultSuffix;          // appended to a name typed without extension, without the dot
  bool clearFileName = true;      // false: the name box keeps the name last chosen
  bool confirmOverwrite = false;  // ask before an existing file is replaced (save only)
};

// The one seam through which the program shows modal message boxes and the shared file
// dialogs. The window implementation shows real boxes; tests put a recorder in its place and
// the command-line tool writes the messages to standard error.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Shows a modal message box and returns when the user has closed it.
  virtual void message(MessageIcon icon, const QString& caption, const QString& text) = 0;

  // Show the shared file dialogs; nullopt when the user cancels.
  virtual std::optional<QString> openFileName(const FileDialogOptions& options) = 0;
  virtual std::optional<QString> saveFileName(const FileDialogOptions& options) = 0;

  // Asks a question with the buttons Yes and No, No the default, under the caption "Confirm";
  // true for Yes. Where nobody can answer (the command line, a run that nobody watches), the
  // answer is No.
  virtual bool question(const QString& /*text*/) { return false; }

  // The message kinds of the program: caption and icon are fixed per kind.
  void warning(const QString& text) {
    message(MessageIcon::Warning, QStringLiteral("Warning"), text);
  }
  void error(const QString& text) { message(MessageIcon::Error, QStringLiteral("Error"), text); }
  void information(const QString& text) {
    message(MessageIcon::Information, QStringLiteral("Information"), text);
  }
  // A plain box: no icon, the application title as caption.
  void plain(const QString& text);
  // The general error box: error icon, the application title as caption, and the failure's
  // text ended with a period (see generalErrorText).
  void generalError(const QString& failure);
};

// The text the general error box shows for a failure: a "." is added when the last character's
// code is above that of "." (so "Cannot create directory" gets one and "Done!" does not).
QString generalErrorText(const QString& failure);

}  // namespace ostrune
