#include "ExtractDialog.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>

#include "Notifier.h"
#include "OverwriteDialog.h"
#include "SystemLibraries.h"
#include "WideText.h"
#include "Win32TargetFolder.h"
#include "core/SfxError.h"
#include "core/ShownText.h"
#include "core/SizeText.h"
#include "core/TargetFolder.h"
#include "formats/SfxHeader.h"
#include "formats/ZipArchive.h"
#include "resource.h"

namespace ostrune::sfx {

namespace {

// Bands of the dialog template (dialog units): the overwrite group, the file list.
constexpr int OverwriteBandTop = 58;
constexpr int OverwriteBandHeight = 52;
constexpr int FilesBandTop = 110;
constexpr int FilesBandHeight = 86;
constexpr int ProgressSteps = 1000;
// The state image of a checked row of the file list (1 is the unchecked box).
constexpr UINT CheckedImage = 2;

LRESULT send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return user32().SendMessageW(window, message, wParam, lParam);
}

std::wstring windowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(user32().GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      user32().GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring trimmed(std::wstring text) {
  while (!text.empty() && (text.back() == L' ' || text.back() == L'\t')) {
    text.pop_back();
  }
  while (!text.empty() && (text.front() == L' ' || text.front() == L'\t')) {
    text.erase(0, 1);
  }
  return text;
}

std::wstring shownName(const std::string& name) {
  std::wstring shown = toWide(withControlsEscaped(name));
  for (wchar_t& c : shown) {
    if (c == L'/') {
      c = L'\\';
    }
  }
  return shown;
}

int CALLBACK browseCallback(HWND window, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    user32().SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
  }
  return 0;
}

}  // namespace

ExtractDialog::ExtractDialog(HINSTANCE instance, const formats::SfxHeader& header,
                             const formats::ZipArchive& archive, std::wstring folder,
                             Notifier& notifier)
    : instance_(instance),
      header_(header),
      archive_(archive),
      folder_(std::move(folder)),
      notifier_(notifier) {}

std::optional<ExtractOutcome> ExtractDialog::run() {
  const HWND owner = notifier_.owner();
  user32().DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_EXTRACT), owner, dialogProc,
                           reinterpret_cast<LPARAM>(this));
  notifier_.setOwner(owner);
  return std::move(outcome_);
}

INT_PTR CALLBACK ExtractDialog::dialogProc(HWND dialog, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<ExtractDialog*>(lParam);
    user32().SetWindowLongW(dialog, DWLP_USER, lParam);
    self->dialog_ = dialog;
    self->initialise();
    return FALSE;  // the focus is set
  }
  auto* self = reinterpret_cast<ExtractDialog*>(user32().GetWindowLongW(dialog, DWLP_USER));
  return self == nullptr ? FALSE : self->handle(message, wParam, lParam);
}

INT_PTR ExtractDialog::handle(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (!extracting_) {
            extract();
          }
          return TRUE;
        case IDCANCEL:
          if (extracting_) {
            stop_ = true;
          } else {
            user32().EndDialog(dialog_, IDCANCEL);
          }
          return TRUE;
        case IDC_BROWSE:
          browse();
          return TRUE;
        default:
          break;
      }
      break;
    case WM_CLOSE:
      user32().SendMessageW(dialog_, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    default:
      break;
  }
  return FALSE;
}

void ExtractDialog::initialise() {
  notifier_.setOwner(dialog_);
  user32().SetWindowTextW(dialog_, notifier_.caption().c_str());
  const auto icon =
      reinterpret_cast<LPARAM>(user32().LoadIconW(instance_, MAKEINTRESOURCEW(IDI_SFXSTUB)));
  user32().SendMessageW(dialog_, WM_SETICON, ICON_BIG, icon);
  user32().SendMessageW(dialog_, WM_SETICON, ICON_SMALL, icon);
  user32().SetDlgItemTextW(dialog_, IDC_FOLDER, folder_.c_str());

  const int radio = header_.overwriteMode() == formats::OverwriteMode::Always  ? IDC_ALWAYS
                    : header_.overwriteMode() == formats::OverwriteMode::Never ? IDC_NEVER
                                                                               : IDC_CONFIRM;
  user32().CheckRadioButton(dialog_, IDC_CONFIRM, IDC_NEVER, radio);
  // The lower band first, so that the upper one's dialog units still hold.
  if (header_.has(formats::SfxHeader::AskFiles)) {
    fillFileList();
  } else {
    collapse(FilesBandTop, FilesBandHeight);
  }
  if (header_.has(formats::SfxHeader::HideOverWriteBox)) {
    collapse(OverwriteBandTop, OverwriteBandHeight);
  }
  user32().SendDlgItemMessageW(dialog_, IDC_PROGRESS, PBM_SETRANGE32, 0, ProgressSteps);

  std::size_t files = 0;
  for (const formats::ZipEntry& entry : archive_.entries()) {
    files += entry.isDirectory() ? 0 : 1;
  }
  setStatus(std::to_string(files) + (files == 1 ? " file, " : " files, ") +
            formatSize(archive_.totalSize()));
  user32().SetFocus(user32().GetDlgItem(dialog_, IDOK));
}

void ExtractDialog::collapse(int top, int height) {
  RECT band = {0, top, 0, top + height};
  user32().MapDialogRect(dialog_, &band);
  const int shift = band.bottom - band.top;
  for (HWND child = user32().GetWindow(dialog_, GW_CHILD); child != nullptr;
       child = user32().GetWindow(child, GW_HWNDNEXT)) {
    RECT rect;
    user32().GetWindowRect(child, &rect);
    user32().MapWindowPoints(HWND_DESKTOP, dialog_, reinterpret_cast<POINT*>(&rect), 2);
    if (rect.top >= band.top && rect.top < band.bottom) {
      user32().ShowWindow(child, SW_HIDE);
      user32().EnableWindow(child, FALSE);
    } else if (rect.top >= band.bottom) {
      user32().SetWindowPos(child, nullptr, rect.left, rect.top - shift, 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  RECT window;
  user32().GetWindowRect(dialog_, &window);
  const int width = window.right - window.left;
  const int newHeight = window.bottom - window.top - shift;
  // Centred again on the screen's work area, as the template's DS_CENTER had it.
  RECT work;
  user32().SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  user32().SetWindowPos(dialog_, nullptr, work.left + (work.right - work.left - width) / 2,
                        work.top + (work.bottom - work.top - newHeight) / 2, width, newHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE);
}

void ExtractDialog::fillFileList() {
  const HWND list = user32().GetDlgItem(dialog_, IDC_FILES);
  send(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  RECT rect;
  user32().GetClientRect(list, &rect);
  const int sizeWidth = (rect.right - rect.left) / 4;
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = rect.right - rect.left - sizeWidth - user32().GetSystemMetrics(SM_CXVSCROLL);
  column.pszText = const_cast<wchar_t*>(L"Name");
  send(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  column.mask |= LVCF_FMT;
  column.fmt = LVCFMT_RIGHT;
  column.cx = sizeWidth;
  column.pszText = const_cast<wchar_t*>(L"Size");
  send(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));

  const std::vector<formats::ZipEntry>& entries = archive_.entries();
  int row = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].isDirectory()) {
      continue;
    }
    std::wstring name = shownName(entries[i].name);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = name.data();
    item.lParam = static_cast<LPARAM>(i);
    const auto at =
        static_cast<WPARAM>(send(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    std::wstring size = toWide(formatSize(entries[i].size));
    LVITEMW cell{};
    cell.iSubItem = 1;
    cell.pszText = size.data();
    send(list, LVM_SETITEMTEXTW, at, reinterpret_cast<LPARAM>(&cell));
    LVITEMW checked{};
    checked.stateMask = LVIS_STATEIMAGEMASK;
    checked.state = INDEXTOSTATEIMAGEMASK(CheckedImage);
    send(list, LVM_SETITEMSTATE, at, reinterpret_cast<LPARAM>(&checked));
    ++row;
  }
}

void ExtractDialog::browse() {
  // The picker can only show a folder that exists: the nearest one that does.
  std::wstring current = trimmed(windowText(user32().GetDlgItem(dialog_, IDC_FOLDER)));
  while (!current.empty() &&
         (GetFileAttributesW(current.c_str()) == INVALID_FILE_ATTRIBUTES ||
          (GetFileAttributesW(current.c_str()) & FILE_ATTRIBUTE_DIRECTORY) == 0)) {
    const std::size_t slash = current.find_last_of(L"\\/");
    current = slash == std::wstring::npos ? L"" : current.substr(0, slash);
  }
  BROWSEINFOW info{};
  info.hwndOwner = dialog_;
  info.lpszTitle = L"Choose the folder to extract the files into.";
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = browseCallback;
  info.lParam = reinterpret_cast<LPARAM>(current.c_str());
  PIDLIST_ABSOLUTE item = shell32().SHBrowseForFolderW(&info);
  if (item == nullptr) {
    return;
  }
  wchar_t path[MAX_PATH] = {};
  if (shell32().SHGetPathFromIDListW(item, path)) {
    user32().SetDlgItemTextW(dialog_, IDC_FOLDER, path);
  }
  ole32().CoTaskMemFree(item);
}

void ExtractDialog::extract() {
  const std::wstring typed = trimmed(windowText(user32().GetDlgItem(dialog_, IDC_FOLDER)));
  if (typed.empty()) {
    notifier_.error("Please enter the folder to extract the files into.");
    user32().SetFocus(user32().GetDlgItem(dialog_, IDC_FOLDER));
    return;
  }
  formats::OverwriteMode mode = header_.overwriteMode();
  if (!header_.has(formats::SfxHeader::HideOverWriteBox)) {
    mode = user32().IsDlgButtonChecked(dialog_, IDC_ALWAYS) == BST_CHECKED
               ? formats::OverwriteMode::Always
           : user32().IsDlgButtonChecked(dialog_, IDC_NEVER) == BST_CHECKED
               ? formats::OverwriteMode::Never
               : formats::OverwriteMode::Confirm;
  }
  // The files checked in the list and every folder; every entry when there is no list.
  std::optional<std::vector<std::size_t>> chosen;
  if (header_.has(formats::SfxHeader::AskFiles)) {
    std::vector<std::size_t>& selection = chosen.emplace();
    const std::vector<formats::ZipEntry>& entries = archive_.entries();
    const HWND list = user32().GetDlgItem(dialog_, IDC_FILES);
    bool anyFile = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].isDirectory()) {
        selection.push_back(i);
      }
    }
    const auto rows = static_cast<int>(send(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
      const auto state = static_cast<UINT>(
          send(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
      if (state == INDEXTOSTATEIMAGEMASK(CheckedImage)) {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        send(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        selection.push_back(static_cast<std::size_t>(item.lParam));
        anyFile = true;
      }
    }
    if (!anyFile && rows > 0) {
      notifier_.error("Please choose at least one file to extract.");
      return;
    }
    std::sort(selection.begin(), selection.end());
  }
  try {
    Win32TargetFolder target(typed);
    Extractor extractor(archive_, target, mode, *this);
    const std::string folder = toUtf8(target.folder());
    std::string warning;
    if (chosen) {
      extractor.checkSpace(*chosen);
      warning = extractor.longPathWarning(*chosen, folder);
    } else {
      extractor.checkSpaceForAll();
      warning = extractor.longPathWarningForAll(folder);
    }
    if (!warning.empty()) {
      notifier_.warning(warning);
    }
    target.makeRoot();
    setBusy(true);
    outcome_ =
        ExtractOutcome{target.folder(), chosen ? extractor.run(*chosen) : extractor.runAll()};
  } catch (const std::runtime_error& e) {
    setBusy(false);
    notifier_.error(asSentence(e.what()));
    return;
  }
  user32().EndDialog(dialog_, IDOK);
}

void ExtractDialog::setBusy(bool busy) {
  extracting_ = busy;
  for (const int id :
       {IDC_FOLDER, IDC_BROWSE, IDC_CONFIRM, IDC_ALWAYS, IDC_NEVER, IDC_FILES, IDOK}) {
    const HWND control = user32().GetDlgItem(dialog_, id);
    if (user32().IsWindowVisible(control)) {
      user32().EnableWindow(control, !busy);
    }
  }
  if (busy) {
    user32().SetFocus(user32().GetDlgItem(dialog_, IDCANCEL));
  }
}

OverwriteAnswer ExtractDialog::askOverwrite(const std::vector<std::string>& path) {
  return sfx::askOverwrite(instance_, dialog_, toWide(joinPath(path, '\\')));
}

void ExtractDialog::progress(const formats::ZipEntry& entry, std::uint64_t done,
                             std::uint64_t total) {
  const int permille = total == 0 ? 0 : static_cast<int>(done * ProgressSteps / total);
  if (&entry != shownEntry_) {
    shownEntry_ = &entry;
    setStatus("Extracting " + toUtf8(shownName(entry.name)));
  }
  if (permille != shownPermille_) {
    shownPermille_ = permille;
    user32().SendDlgItemMessageW(dialog_, IDC_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(permille),
                                 0);
  }
  pumpMessages();
}

void ExtractDialog::pumpMessages() {
  MSG message;
  while (user32().PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      user32().PostQuitMessage(static_cast<int>(message.wParam));
      stop_ = true;
      return;
    }
    if (!user32().IsDialogMessageW(dialog_, &message)) {
      user32().TranslateMessage(&message);
      user32().DispatchMessageW(&message);
    }
  }
}

void ExtractDialog::setStatus(const std::string& text) {
  user32().SetDlgItemTextW(dialog_, IDC_STATUS, toWide(text).c_str());
}

}  // namespace ostrune::sfx
