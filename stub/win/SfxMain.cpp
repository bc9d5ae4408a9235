// The self-extractor stub: a Windows program that extracts the zip archive written right after
// it (behind its settings block) into a folder the user chooses.
// clang-format off
#include <windows.h>  // before the headers that build on it
// clang-format on
#include <commctrl.h>
#include <objbase.h>

#include <exception>

#include "Installer.h"
#include "Notifier.h"
#include "WideText.h"

namespace {

// Libraries that are loaded from now on come from the system folder only, never from the folder
// of the installer, which is usually Downloads, next to whatever else was downloaded. The call
// is looked up, so that a Windows 7 without its update still starts; there the current folder at
// least leaves the search.
void loadLibrariesFromTheSystemFolderOnly() {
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

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  loadLibrariesFromTheSystemFolderOnly();
  // The folder picker needs a single-threaded apartment; the dialog, the common controls.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  int status = ostrune::sfx::ExitFailed;
  try {
    status = ostrune::sfx::Installer(instance).run();
  } catch (const std::exception& e) {
    ostrune::sfx::Notifier(L"Self-extracting archive", false)
        .error(std::string("The package cannot be extracted: ") + e.what() + ".");
  }
  if (SUCCEEDED(com)) {
    CoUninitialize();
  }
  return status;
}
