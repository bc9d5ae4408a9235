#pragma once

#include <windows.h>

#include <string>

namespace ostrune::sfx {

// How the stub tells the user things: message boxes with the package's caption, over the
// window that is open. A quiet stub (an unattended package) shows no box for what it only
// reports; errors then go to the standard error stream, which a script can read, and the exit
// status says the rest. Questions that the package itself asks are always shown.
class Notifier {
 public:
  Notifier(std::wstring caption, bool quiet) : caption_(std::move(caption)), quiet_(quiet) {}

  void setOwner(HWND owner) { owner_ = owner; }
  HWND owner() const { return owner_; }
  const std::wstring& caption() const { return caption_; }

  void information(const std::string& text);
  // A warning does not stop what raised it; quiet, it goes to the standard error stream.
  void warning(const std::string& text);
  void error(const std::string& text);
  // Shows a question (or the package's message) whatever the mode; returns the button.
  int ask(const std::string& text, UINT style);

 private:
  static void toStandardError(const std::string& text);

  std::wstring caption_;
  bool quiet_;
  HWND owner_ = nullptr;
};

}  // namespace ostrune::sfx
