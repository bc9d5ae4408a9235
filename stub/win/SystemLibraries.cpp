#include "SystemLibraries.h"

#include "SystemPlaces.h"
#include "WideText.h"

namespace ostrune::sfx {

namespace {

User32Calls user32Calls;
ComCtl32Calls comctl32Calls;
Shell32Calls shell32Calls;
Ole32Calls ole32Calls;
Advapi32Calls advapi32Calls;

// A library of the system folder. A Windows 7 without the update that brought the search flags
// refuses them; there the library is named by its full path in the system folder, and the
// libraries it needs are looked for beside it first.
HMODULE loadFromTheSystemFolder(const wchar_t* name) {
  HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr && GetLastError() == ERROR_INVALID_PARAMETER) {
    const std::wstring system = systemFolder(GetSystemDirectoryW);
    if (!system.empty()) {
      module =
          LoadLibraryExW((system + L"\\" + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
  }
  return module;
}

// Takes the calls of one library into its table; notes the first one missing.
class Library {
 public:
  Library(const wchar_t* name, std::string& missing) : name_(name), missing_(missing) {
    module_ = loadFromTheSystemFolder(name);
    if (module_ == nullptr && missing_.empty()) {
      missing_ = "the system library " + toUtf8(name_) +
                 " cannot be loaded: " + systemMessage(GetLastError());
    }
  }

  template <typename Call>
  void take(const char* callName, Call& call) {
    if (module_ == nullptr) {
      return;
    }
    const FARPROC found = GetProcAddress(module_, callName);
    if (found == nullptr && missing_.empty()) {
      missing_ = "the system library " + toUtf8(name_) + " has no " + callName;
    }
    call = reinterpret_cast<Call>(reinterpret_cast<void (*)()>(found));
  }

 private:
  const wchar_t* name_;
  std::string& missing_;
  HMODULE module_ = nullptr;
};

}  // namespace

void searchLibrariesInTheSystemFolderOnly() {
  // The call is looked up, so that a Windows 7 without its update still starts; there the
  // current folder at least leaves the search.
  using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD);
  const FARPROC found =
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
  if (found != nullptr) {
    reinterpret_cast<SetDefaultDllDirectoriesCall>(reinterpret_cast<void (*)()>(found))(
        LOAD_LIBRARY_SEARCH_SYSTEM32);
  } else {
    SetDllDirectoryW(L"");
  }
}

std::string loadSystemLibraries() {
  // Libraries that the system's own libraries load later, by name alone and on their own
  // schedule (a delayed import when the dialog first paints, a helper of the folder picker):
  // loaded here from the system folder, such a later load finds them loaded. Not every loader
  // applies the narrowed search to delayed imports (Wine's does not), and older Windows had
  // such holes too. A library that this Windows does not have is left out.
  for (const wchar_t* const name :
       {L"version.dll", L"uxtheme.dll", L"dwmapi.dll", L"cryptbase.dll", L"msimg32.dll",
        L"winmm.dll", L"userenv.dll", L"propsys.dll", L"profapi.dll", L"ntmarta.dll",
        L"riched20.dll", L"textshaping.dll", L"shfolder.dll", L"setupapi.dll"}) {
    loadFromTheSystemFolder(name);
  }
  std::string missing;
  // Each library's table, filled from its list of calls.
#define OSTRUNE_TAKE_CALL(name) library.take(#name, table.name);
#define OSTRUNE_LOAD_LIBRARY(fileName, tableName, CALLS) \
  {                                                      \
    Library library(fileName, missing);                  \
    auto& table = tableName;                             \
    CALLS(OSTRUNE_TAKE_CALL)                             \
  }
  OSTRUNE_LOAD_LIBRARY(L"user32.dll", user32Calls, OSTRUNE_USER32_CALLS)
  // The name alone, so that the activation context of the program's manifest, active from the
  // start, leads to version 6 of the common controls rather than the system folder's old one.
  OSTRUNE_LOAD_LIBRARY(L"comctl32.dll", comctl32Calls, OSTRUNE_COMCTL32_CALLS)
  OSTRUNE_LOAD_LIBRARY(L"shell32.dll", shell32Calls, OSTRUNE_SHELL32_CALLS)
  OSTRUNE_LOAD_LIBRARY(L"ole32.dll", ole32Calls, OSTRUNE_OLE32_CALLS)
  OSTRUNE_LOAD_LIBRARY(L"advapi32.dll", advapi32Calls, OSTRUNE_ADVAPI32_CALLS)
#undef OSTRUNE_LOAD_LIBRARY
#undef OSTRUNE_TAKE_CALL
  return missing;
}

const User32Calls& user32() {
  return user32Calls;
}
const ComCtl32Calls& comctl32() {
  return comctl32Calls;
}
const Shell32Calls& shell32() {
  return shell32Calls;
}
const Ole32Calls& ole32() {
  return ole32Calls;
}
const Advapi32Calls& advapi32() {
  return advapi32Calls;
}

}  // namespace ostrune::sfx
