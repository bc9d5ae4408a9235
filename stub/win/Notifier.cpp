#include "Notifier.h"

#include "SystemLibraries.h"
#include "WideText.h"

namespace ostrune::sfx {

void Notifier::information(const std::string& text) {
  if (!quiet_) {
    user32().MessageBoxW(owner_, toWide(text).c_str(), caption_.c_str(),
                         MB_OK | MB_ICONINFORMATION);
  }
}

void Notifier::warning(const std::string& text) {
  toStandardError(text);
  if (!quiet_) {
    user32().MessageBoxW(owner_, toWide(text).c_str(), caption_.c_str(), MB_OK | MB_ICONWARNING);
  }
}

void Notifier::error(const std::string& text) {
  toStandardError(text);
  if (!quiet_) {
    user32().MessageBoxW(owner_, toWide(text).c_str(), caption_.c_str(), MB_OK | MB_ICONERROR);
  }
}

int Notifier::ask(const std::string& text, UINT style) {
  return user32().MessageBoxW(owner_, toWide(text).c_str(), caption_.c_str(), style);
}

void Notifier::toStandardError(const std::string& text) {
  // A program started from Explorer has no such stream; one started by a script has.
  const HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE) {
    return;
  }
  const std::string line = text + "\n";
  DWORD written = 0;
  WriteFile(stream, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace ostrune::sfx
