#include "WideText.h"

#include "nativefile/NativeWin32Text.h"

namespace ostrune::sfx {

std::wstring toWide(const std::string& utf8) {
  return widened(utf8);
}

std::string toUtf8(const std::wstring& wide) {
  return narrowed(wide);
}

std::string systemMessage(DWORD code) {
  return systemText(code);
}

std::string asSentence(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  }
  if (!text.empty() && text.back() != '.') {
    text += '.';
  }
  return text;
}

}  // namespace ostrune::sfx
