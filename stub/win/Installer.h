#pragma once

#include <windows.h>

#include <string>

namespace ostrune::formats {
struct SfxHeader;
}  // namespace ostrune::formats

namespace ostrune::sfx {

struct ExtractOutcome;
class Notifier;

// The stub's exit statuses: 0 only after every file asked for is in place.
enum ExitStatus : int {
  ExitDone = 0,
  ExitIncomplete = 1,  // some files were not extracted, or the folder could not be made
  ExitStopped = 2,     // the user said Cancel or No
  ExitDamaged = 3,     // the program, its settings or its archive is damaged or cut short, or its
                       // archive is of a kind that the stub cannot open
  ExitFailed = 4,      // anything else (a file name that Windows takes for a device, out of memory)
};

// What the stub does from start to end: reads the settings block that follows its own image,
// checks the archive behind it, shows the package's message, lets the user choose the folder
// (or extracts at once into the suggested one), reports what happened, and runs the package's
// command.
class Installer {
 public:
  explicit Installer(HINSTANCE instance) : instance_(instance) {}

  int run();

 private:
  int report(const formats::SfxHeader& header, const ExtractOutcome& outcome, Notifier& notifier);
  // Runs the package's command: its program found in the extraction folder or among the
  // system's (never beside the installer), started by its full path in the extraction folder.
  // A program that this run did not write is started only when the user says so.
  void runCommand(const formats::SfxHeader& header, const ExtractOutcome& outcome,
                  Notifier& notifier);

  HINSTANCE instance_;
};

}  // namespace ostrune::sfx
