#pragma once

#include <windows.h>

#include <string>

namespace ostrune::sfx {

// The full path of the running program.
std::wstring programPath();

// The system folder or the Windows folder (GetSystemDirectoryW, GetWindowsDirectoryW); empty
// when the system does not tell.
std::wstring systemFolder(UINT(WINAPI* get)(LPWSTR, UINT));

// The value of an environment variable; empty when it is not set.
std::wstring environmentVariable(const wchar_t* name);

}  // namespace ostrune::sfx
