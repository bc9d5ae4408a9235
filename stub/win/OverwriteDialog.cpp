#include "OverwriteDialog.h"

#include "SystemLibraries.h"
#include "resource.h"

namespace ostrune::sfx {

namespace {

INT_PTR CALLBACK overwriteProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      user32().SendDlgItemMessageW(
          dialog, IDC_QUESTION_ICON, STM_SETICON,
          reinterpret_cast<WPARAM>(user32().LoadIconW(nullptr, IDI_QUESTION)), 0);
      user32().SetDlgItemTextW(dialog, IDC_FILE_NAME, reinterpret_cast<const wchar_t*>(lParam));
      user32().MessageBeep(MB_ICONQUESTION);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDYES:
        case IDNO:
        case IDC_YES_ALL:
        case IDC_NO_ALL:
        case IDCANCEL:
          user32().EndDialog(dialog, LOWORD(wParam));
          return TRUE;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

OverwriteAnswer askOverwrite(HINSTANCE instance, HWND owner, const std::wstring& name) {
  const INT_PTR button =
      user32().DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_OVERWRITE), owner, overwriteProc,
                               reinterpret_cast<LPARAM>(name.c_str()));
  switch (button) {
    case IDYES:
      return OverwriteAnswer::Yes;
    case IDC_YES_ALL:
      return OverwriteAnswer::YesToAll;
    case IDNO:
      return OverwriteAnswer::No;
    case IDC_NO_ALL:
      return OverwriteAnswer::NoToAll;
    default:
      return OverwriteAnswer::Cancel;
  }
}

}  // namespace ostrune::sfx
