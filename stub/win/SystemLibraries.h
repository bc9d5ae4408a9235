#pragma once

// clang-format off
#include <windows.h>  // before the headers that build on it
// clang-format on
#include <commctrl.h>
#include <shlobj.h>

#include <string>

namespace ostrune::sfx {

// The calls that the stub makes into the system's libraries other than KERNEL32. The stub imports
// only KERNEL32 (and the C runtime) at load time, because Windows resolves the imports of a
// program before its first line runs, with the program's own folder (usually Downloads, beside
// whatever else was downloaded) at the head of the search: a version.dll or uxtheme.dll lying
// there would run inside the installer. Every other library is loaded from the system folder once
// the search has been narrowed to it, and its calls are taken from this table.
//
// Each list names the calls of one library; each becomes a member of its table, typed by the
// system's own declaration.
#define OSTRUNE_USER32_CALLS(CALL) \
  CALL(CheckRadioButton)           \
  CALL(DialogBoxParamW)            \
  CALL(DispatchMessageW)           \
  CALL(EnableWindow)               \
  CALL(EndDialog)                  \
  CALL(GetClientRect)              \
  CALL(GetDlgItem)                 \
  CALL(GetSystemMetrics)           \
  CALL(GetWindow)                  \
  CALL(GetWindowLongW)             \
  CALL(GetWindowRect)              \
  CALL(GetWindowTextLengthW)       \
  CALL(GetWindowTextW)             \
  CALL(IsDialogMessageW)           \
  CALL(IsDlgButtonChecked)         \
  CALL(IsWindowVisible)            \
  CALL(LoadCursorW)                \
  CALL(LoadIconW)                  \
  CALL(MapDialogRect)              \
  CALL(MapWindowPoints)            \
  CALL(MessageBeep)                \
  CALL(MessageBoxW)                \
  CALL(PeekMessageW)               \
  CALL(PostQuitMessage)            \
  CALL(SendDlgItemMessageW)        \
  CALL(SendMessageW)               \
  CALL(SetCursor)                  \
  CALL(SetDlgItemTextW)            \
  CALL(SetFocus)                   \
  CALL(SetWindowLongW)             \
  CALL(SetWindowPos)               \
  CALL(SetWindowTextW)             \
  CALL(ShowWindow)                 \
  CALL(SystemParametersInfoW)      \
  CALL(TranslateMessage)
#define OSTRUNE_COMCTL32_CALLS(CALL) CALL(InitCommonControlsEx)
#define OSTRUNE_SHELL32_CALLS(CALL) \
  CALL(SHBrowseForFolderW)          \
  CALL(SHGetFolderPathW)            \
  CALL(SHGetPathFromIDListW)
#define OSTRUNE_OLE32_CALLS(CALL) \
  CALL(CoInitializeEx)            \
  CALL(CoTaskMemFree)             \
  CALL(CoUninitialize)
#define OSTRUNE_ADVAPI32_CALLS(CALL) \
  CALL(RegCloseKey)                  \
  CALL(RegEnumKeyExW)                \
  CALL(RegGetValueW)                 \
  CALL(RegOpenKeyExW)

// NOLINTNEXTLINE(bugprone-macro-parentheses): the name is the member declared, not a value
#define OSTRUNE_SYSTEM_CALL(name) decltype(&::name) name = nullptr;
struct User32Calls {
  OSTRUNE_USER32_CALLS(OSTRUNE_SYSTEM_CALL)
};
struct ComCtl32Calls {
  OSTRUNE_COMCTL32_CALLS(OSTRUNE_SYSTEM_CALL)
};
struct Shell32Calls {
  OSTRUNE_SHELL32_CALLS(OSTRUNE_SYSTEM_CALL)
};
struct Ole32Calls {
  OSTRUNE_OLE32_CALLS(OSTRUNE_SYSTEM_CALL)
};
struct Advapi32Calls {
  OSTRUNE_ADVAPI32_CALLS(OSTRUNE_SYSTEM_CALL)
};
#undef OSTRUNE_SYSTEM_CALL

// Narrows the search for libraries to the system folder, for the rest of the run: the first
// thing the stub does.
void searchLibrariesInTheSystemFolderOnly();

// Loads the libraries from the system folder (the common controls in the version that the
// program's manifest asks for) and fills the tables. Returns what is missing, for the user ("the
// system library USER32.dll cannot be loaded: ..."); empty when everything is there.
std::string loadSystemLibraries();

// The tables, filled by loadSystemLibraries.
const User32Calls& user32();
const ComCtl32Calls& comctl32();
const Shell32Calls& shell32();
const Ole32Calls& ole32();
const Advapi32Calls& advapi32();

}  // namespace ostrune::sfx
