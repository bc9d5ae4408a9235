#pragma once

#include <windows.h>

#include <string>

namespace ostrune::sfx {

// The core speaks UTF-8, Windows UTF-16.
std::wstring toWide(const std::string& utf8);
std::string toUtf8(const std::wstring& wide);

// The system's text for an error code, without the final line break.
std::string systemMessage(DWORD code);

// A reason as the core words it ("the archive is damaged") as a sentence of its own.
std::string asSentence(std::string text);

}  // namespace ostrune::sfx
