// The self-extractor stub: a Windows program that extracts the zip archive written right after
// it (behind its settings block) into a folder the user chooses.
#include <exception>

#include "Installer.h"
#include "Notifier.h"
#include "SystemLibraries.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace ostrune::sfx;
  searchLibrariesInTheSystemFolderOnly();
  if (const std::string missing = loadSystemLibraries(); !missing.empty()) {
    // Without the window library there is no box to show: the standard error stream only.
    Notifier(L"Self-extracting archive", user32().MessageBoxW == nullptr)
        .error("The package cannot be extracted: " + missing + ".");
    return ExitFailed;
  }
  // The folder picker needs a single-threaded apartment; the dialog, the common controls.
  const HRESULT com =
      ole32().CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
  comctl32().InitCommonControlsEx(&controls);
  int status = ExitFailed;
  try {
    status = Installer(instance).run();
  } catch (const std::exception& e) {
    Notifier(L"Self-extracting archive", false)
        .error(std::string("The package cannot be extracted: ") + e.what() + ".");
  }
  if (SUCCEEDED(com)) {
    ole32().CoUninitialize();
  }
  return status;
}
