#include "SuggestedFolder.h"

#include <shlobj.h>
#include <windows.h>

#include <vector>

#include "SystemLibraries.h"
#include "SystemPlaces.h"
#include "WideText.h"
#include "core/EntryPath.h"

namespace ostrune::sfx {

namespace {

// The installed programs as Windows lists them (HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, each
// in its 64- and 32-bit view): each a key with the program's name in DisplayName and its folder
// in InstallLocation.
const wchar_t* const UninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const wchar_t* const GameName = L"Kingpin";
const wchar_t* const GameProgram = L"\\Kingpin.exe";

bool holdsGame(const std::wstring& folder) {
  if (folder.empty()) {
    return false;
  }
  const DWORD attributes = GetFileAttributesW((folder + GameProgram).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A text value of an open key; empty when it has none.
std::wstring textValue(HKEY key, const wchar_t* name) {
  DWORD size = 0;
  // A REG_EXPAND_SZ value comes expanded, as REG_SZ.
  const DWORD types = RRF_RT_REG_SZ;
  if (advapi32().RegGetValueW(key, nullptr, name, types, nullptr, nullptr, &size) !=
          ERROR_SUCCESS ||
      size < sizeof(wchar_t) || size > 65536) {
    return {};
  }
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (advapi32().RegGetValueW(key, nullptr, name, types, nullptr, value.data(), &size) !=
      ERROR_SUCCESS) {
    return {};
  }
  value.resize(wcsnlen(value.c_str(), value.size()));
  return value;
}

// A folder as a registry value or a variable gives it: without quotes around it and without a
// final backslash.
std::wstring cleanFolder(std::wstring folder) {
  if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') {
    folder = folder.substr(1, folder.size() - 2);
  }
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) {
    folder.pop_back();
  }
  return folder;
}

std::wstring gameFromInstalledPrograms() {
  const HKEY roots[] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
  const REGSAM views[] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};
  const std::size_t nameLength = wcslen(GameName);
  for (const HKEY root : roots) {
    for (const REGSAM view : views) {
      HKEY list = nullptr;
      if (advapi32().RegOpenKeyExW(root, UninstallKey, 0, KEY_READ | view, &list) !=
          ERROR_SUCCESS) {
        continue;
      }
      std::wstring found;
      wchar_t name[256];
      for (DWORD index = 0; found.empty() && index < 100000; ++index) {
        DWORD length = sizeof name / sizeof name[0];
        const LSTATUS status = advapi32().RegEnumKeyExW(list, index, name, &length, nullptr,
                                                        nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) {
          break;
        }
        HKEY program = nullptr;
        if (status != ERROR_SUCCESS ||
            advapi32().RegOpenKeyExW(list, name, 0, KEY_READ | view, &program) != ERROR_SUCCESS) {
          continue;
        }
        const std::wstring shown = textValue(program, L"DisplayName");
        if (shown.size() >= nameLength &&
            CompareStringOrdinal(shown.c_str(), static_cast<int>(nameLength), GameName,
                                 static_cast<int>(nameLength), TRUE) == CSTR_EQUAL) {
          const std::wstring folder = cleanFolder(textValue(program, L"InstallLocation"));
          if (holdsGame(folder)) {
            found = folder;
          }
        }
        advapi32().RegCloseKey(program);
      }
      advapi32().RegCloseKey(list);
      if (!found.empty()) {
        return found;
      }
    }
  }
  return {};
}

std::wstring environmentFolder(const wchar_t* name) {
  return cleanFolder(environmentVariable(name));
}

std::wstring gameInUsualPlaces() {
  const std::wstring windows = systemFolder(GetWindowsDirectoryW);
  const std::wstring systemDrive = windows.size() >= 2 ? windows.substr(0, 2) : L"C:";
  const std::vector<std::wstring> bases = {
      systemDrive,
      L"C:",
      environmentFolder(L"ProgramFiles"),
      environmentFolder(L"ProgramW6432"),
      environmentFolder(L"ProgramFiles(x86)"),
      L"C:\\Program Files",
      L"C:\\Program Files (x86)",
  };
  for (const std::wstring& base : bases) {
    const std::wstring folder = base + L"\\Kingpin";
    if (!base.empty() && holdsGame(folder)) {
      return folder;
    }
  }
  return {};
}

// The installer's name without its folder and its extension: "pack" for ...\pack.exe.
std::wstring installerName(const std::wstring& installerPath) {
  std::wstring name = installerPath.substr(installerPath.find_last_of(L"\\/") + 1);
  const std::size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos && dot > 0) {
    name.resize(dot);
  }
  while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) {
    name.pop_back();
  }
  // The folder is checked as the package's entries are: a name that reorders the text shown
  // ("x\u202Egpj" reads "xjpg") or that Windows reads otherwise gives no folder of that name.
  if (name.empty() || !parseEntryPath(toUtf8(name)).accepted()) {
    return L"Package";
  }
  return name;
}

}  // namespace

std::wstring findGameFolder() {
  std::wstring folder = gameFromInstalledPrograms();
  return folder.empty() ? gameInUsualPlaces() : folder;
}

std::wstring suggestedFolder(const std::wstring& installerPath) {
  std::wstring game = findGameFolder();
  if (!game.empty()) {
    return game;
  }
  wchar_t desktop[MAX_PATH] = {};
  if (FAILED(shell32().SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr,
                                        SHGFP_TYPE_CURRENT, desktop)) ||
      desktop[0] == L'\0') {
    return {};
  }
  std::wstring folder = cleanFolder(desktop);
  if (folder.back() != L'\\') {
    folder += L'\\';
  }
  return folder + installerName(installerPath);
}

}  // namespace ostrune::sfx
