#include "Installer.h"

#include <memory>
#include <optional>

#include "ExtractDialog.h"
#include "Notifier.h"
#include "OverwriteDialog.h"
#include "SuggestedFolder.h"
#include "SystemLibraries.h"
#include "SystemPlaces.h"
#include "WideText.h"
#include "Win32File.h"
#include "Win32TargetFolder.h"
#include "core/Extractor.h"
#include "core/SfxError.h"
#include "core/ShownText.h"
#include "core/StartCommand.h"
#include "core/TargetFolder.h"
#include "formats/PeImage.h"
#include "formats/SfxHeader.h"
#include "formats/WindowsName.h"
#include "formats/ZipArchive.h"
#include "resource.h"

namespace ostrune::sfx {

namespace {

const wchar_t* const DefaultCaption = L"Self-extracting archive";
// A report lists this many files by name and counts the rest.
constexpr std::size_t ListedProblems = 15;

// The reasons name entries of the archive, whatever their names hold.
std::string damagedText(const std::string& reason) {
  return "This package is damaged or incomplete, perhaps because its download was cut short. "
         "Nothing has been extracted; please get the package again.\n\nDetails: " +
         withControlsEscaped(reason) + ".";
}

std::string unsupportedText(const std::string& reason) {
  return "The archive in this package is one that this installer cannot open. Nothing has been "
         "extracted.\n\nDetails: " +
         withControlsEscaped(reason) + ".";
}

// Whether the installer's own file name is one that Windows takes for a device: CON.exe,
// aux.exe, COM1.tar.exe, "lpt1 .exe". Started by that name, the program would read the device,
// not itself.
bool isDeviceName(const std::string& fileName) {
  return formats::windowsPartFault(fileName) == formats::WindowsNameFault::DeviceName;
}

// The device that such a name stands for, as Windows writes it: "lpt1 .exe" is LPT1.
std::string deviceOf(const std::string& fileName) {
  std::string device = fileName.substr(0, fileName.find('.'));
  while (!device.empty() && device.back() == ' ') {
    device.pop_back();
  }
  for (char& c : device) {
    c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return device;
}

std::string files(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " file" : " files");
}

// Asks about files that exist already when no dialog is open (the package extracts at once).
// An unattended package asks nobody: it keeps the existing files, so that nothing is lost and
// no window opens.
class AutoRunObserver : public ExtractObserver {
 public:
  AutoRunObserver(HINSTANCE instance, bool unattended)
      : instance_(instance), unattended_(unattended) {}

  OverwriteAnswer askOverwrite(const std::vector<std::string>& path) override {
    if (unattended_) {
      return OverwriteAnswer::NoToAll;
    }
    return sfx::askOverwrite(instance_, nullptr, toWide(joinPath(path, '\\')));
  }

 private:
  HINSTANCE instance_;
  bool unattended_;
};

// A path made full, "." and ".." parts resolved, every "/" a backslash.
std::wstring fullPath(const std::wstring& path) {
  const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) {
    return path;
  }
  std::wstring full(length, L'\0');
  full.resize(GetFullPathNameW(path.c_str(), length, full.data(), nullptr));
  return full;
}

// Whether this run wrote the file at path (full), which names are compared as the file system
// compares them, without regard to letter case.
bool wasWritten(const std::wstring& path, const ExtractOutcome& outcome) {
  for (const std::vector<std::string>& file : outcome.result.writtenFiles) {
    std::wstring written = outcome.folder;
    if (written.back() != L'\\') {
      written += L'\\';
    }
    written += toWide(joinPath(file, '\\'));
    if (CompareStringOrdinal(written.c_str(), -1, path.c_str(), -1, TRUE) == CSTR_EQUAL) {
      return true;
    }
  }
  return false;
}

class WaitCursor {
 public:
  WaitCursor() : previous_(user32().SetCursor(user32().LoadCursorW(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { user32().SetCursor(previous_); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

}  // namespace

int Installer::run() {
  // Before the program reads itself: by such a name it may read the device. (The system may
  // give the program the device's name alone: \\.\CON.)
  const std::wstring path = programPath();
  const std::string fileName = toUtf8(path.substr(path.find_last_of(L"\\/") + 1));
  if (isDeviceName(fileName)) {
    const std::string text =
        "This installer cannot work under its file name, which Windows takes for the device " +
        deviceOf(fileName) + ". Please rename the file (to setup.exe, say) and start it again.";
    Notifier(DefaultCaption, false).error(text);
    return ExitFailed;
  }
  std::unique_ptr<Win32File> program;
  formats::SfxHeader header;
  try {
    program = std::make_unique<Win32File>(longPathForm(path));
    header = formats::readSfxHeader(*program, formats::peImageEnd(*program));
  } catch (const std::runtime_error& e) {
    Notifier(DefaultCaption, false).error(damagedText(e.what()));
    return ExitDamaged;
  }
  Notifier notifier(header.caption.empty() ? DefaultCaption : toWide(header.caption),
                    header.unattended());

  // Before anything is shown or written: a download cut short is found here.
  std::optional<formats::ZipArchive> archive;
  try {
    const WaitCursor wait;
    archive.emplace(*program, header.end(), header.checkSize());
    if (header.checkSize()) {
      archive->verify();
    }
    checkNamesAreDistinct(*archive);
  } catch (const formats::ZipError& e) {
    notifier.error(e.kind() == formats::ZipError::Kind::Unsupported ? unsupportedText(e.what())
                                                                    : damagedText(e.what()));
    return ExitDamaged;
  } catch (const std::runtime_error& e) {
    notifier.error(damagedText(e.what()));
    return ExitDamaged;
  }

  if (!header.message.empty()) {
    const UINT style = header.messageButtons == formats::MessageButtons::OkCancel
                           ? MB_OKCANCEL | MB_ICONINFORMATION
                       : header.messageButtons == formats::MessageButtons::YesNo
                           ? MB_YESNO | MB_ICONQUESTION
                           : MB_OK | MB_ICONINFORMATION;
    const int answer = notifier.ask(header.message, style);
    if (answer == IDCANCEL || answer == IDNO) {
      return ExitStopped;
    }
  }

  const std::wstring suggested =
      header.defaultDir.empty() ? suggestedFolder(path) : toWide(header.defaultDir);
  std::optional<ExtractOutcome> outcome;
  if (header.has(formats::SfxHeader::AutoRun)) {
    if (suggested.empty()) {
      notifier.error(
          "There is no folder to extract the files into: the package names none, "
          "and neither the game nor the desktop was found.");
      return ExitIncomplete;
    }
    try {
      Win32TargetFolder target(suggested);
      AutoRunObserver observer(instance_, header.unattended());
      Extractor extractor(*archive, target, header.overwriteMode(), observer);
      extractor.checkSpaceForAll();
      if (const std::string warning = extractor.longPathWarningForAll(toUtf8(target.folder()));
          !warning.empty()) {
        notifier.warning(warning);
      }
      target.makeRoot();
      outcome = ExtractOutcome{target.folder(), extractor.runAll()};
    } catch (const std::runtime_error& e) {
      notifier.error(asSentence(e.what()));
      return ExitIncomplete;
    }
  } else {
    ExtractDialog dialog(instance_, header, *archive, suggested, notifier);
    outcome = dialog.run();
    if (!outcome) {
      return ExitStopped;
    }
  }
  return report(header, *outcome, notifier);
}

int Installer::report(const formats::SfxHeader& header, const ExtractOutcome& outcome,
                      Notifier& notifier) {
  const ExtractResult& result = outcome.result;
  const std::string folder = toUtf8(outcome.folder);
  if (!result.problems.empty()) {
    std::string text = "These files were not extracted:\n";
    for (std::size_t i = 0; i < result.problems.size() && i < ListedProblems; ++i) {
      text += "\n" + withControlsEscaped(result.problems[i].name) + ": " +
              result.problems[i].reason + ".";
    }
    if (result.problems.size() > ListedProblems) {
      text += "\n... and " + std::to_string(result.problems.size() - ListedProblems) + " more.";
    }
    if (result.stopped) {
      text += "\n\nThe extraction was stopped.";
    }
    notifier.error(text);
    return ExitIncomplete;
  }
  if (result.stopped) {
    notifier.information(result.written == 0
                             ? "The extraction was stopped before any file was extracted."
                             : "The extraction was stopped after " + files(result.written) +
                                   " had been extracted into " + folder + ".");
    return ExitStopped;
  }
  if (!header.has(formats::SfxHeader::NoSuccessMsg)) {
    std::string text = "The files have been extracted into\n" + folder + ".";
    if (result.kept > 0) {
      text += "\n\n" + files(result.kept) +
              (result.kept == 1 ? " that existed already was left as it was."
                                : " that existed already were left as they were.");
    }
    notifier.information(text);
  }
  runCommand(header, outcome, notifier);
  return ExitDone;
}

void Installer::runCommand(const formats::SfxHeader& header, const ExtractOutcome& outcome,
                           Notifier& notifier) {
  const std::string folder = toUtf8(outcome.folder);
  StartCommand command = expandCommandLine(header.commandLine, folder);
  if (command.empty()) {
    return;
  }
  ProgramSearch search;
  search.extractionFolder = folder;
  search.systemFolders = {toUtf8(systemFolder(GetSystemDirectoryW)),
                          toUtf8(systemFolder(GetWindowsDirectoryW))};
  search.pathVariable = toUtf8(environmentVariable(L"PATH"));
  search.isFile = [](const std::string& path) {
    const DWORD attributes = GetFileAttributesW(toWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  };
  const FoundProgram program = findProgram(command.program, search);
  if (!program.found()) {
    const bool bareName = command.program.find_first_of("\\/:") == std::string::npos;
    notifier.error("Cannot run " + command.program + ": " +
                   (bareName ? "there is no program of that name in " + folder +
                                   ", in the system's folders or in the folders of PATH."
                             : "there is no such program."));
    return;
  }
  const std::wstring path = fullPath(toWide(program.path));
  if (const char special = commandProcessorCharacter(toUtf8(path), header.commandLine, folder)) {
    notifier.error("The command was not run: " + toUtf8(path) +
                   " is a batch file, which Windows runs through its command processor, and the "
                   "folder " +
                   folder + " holds \"" + std::string(1, special) +
                   "\", which that processor would read as a command of its own. Extract the "
                   "package into a folder whose name holds none of \"&\", \"^\" and \"%\".");
    return;
  }
  // A program of the system's, or one that this run has just written, is what the package
  // means; any other file (one that was kept, that lay in the folder before, or that some
  // folder of PATH holds) may be anyone's.
  if (!program.isSystemProgram() && !wasWritten(path, outcome)) {
    const bool onPath = program.place == FoundProgram::Place::PathVariable;
    if (header.unattended()) {
      notifier.error("The command was not run: " + toUtf8(path) +
                     (onPath ? " was found through PATH, outside the system's folders, and an "
                               "unattended installation starts no such program."
                             : " is not a file that this installation wrote."));
      return;
    }
    if (notifier.ask("The package asks to run this program:\n\n" + toUtf8(path) + "\n\n" +
                         (onPath ? "It was found through PATH, in a folder that is not the "
                                   "system's, and this installation did not write it. "
                                 : "This installation did not write it: the file was there "
                                   "already. ") +
                         "Run it only if you know where it comes from.\n\n"
                         "Do you want to run it?",
                     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
      return;
    }
  } else if (header.has(formats::SfxHeader::AskCmdLine) &&
             notifier.ask("Do you want to run this command now?\n\n" + command.display(),
                          MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return;
  }
  command.program = toUtf8(path);
  std::wstring line = toWide(command.processCommandLine());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // No shell and no search: the program found is the program started, with the package's
  // argument text, in the extraction folder.
  if (!CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      outcome.folder.c_str(), &startup, &process)) {
    notifier.error("Cannot run " + toUtf8(path) + ": " + systemMessage(GetLastError()) + ".");
    return;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace ostrune::sfx
