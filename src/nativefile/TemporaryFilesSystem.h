#pragma once

// The few calls of the platform's own that the temporary files' locks are made of, for
// TemporaryFiles.cpp; TemporaryFilesPosix.cpp and TemporaryFilesWin32.cpp give them.

#include <cstdint>
#include <string>

namespace ostrune::lockcalls {

inline constexpr std::intptr_t closedHandle = -1;

enum class Opened { Open, Busy, Failed };

// A folder held open, so that names in it are opened and removed in that folder even when it is
// moved or renamed meanwhile: a descriptor of it where the system has them (POSIX); on Windows,
// which keeps a folder in use from being moved, its path.
struct Folder {
  std::intptr_t handle = closedHandle;
  std::string path;
};
bool openFolder(const std::string& path, Folder& folder, std::string& error);
void closeFolder(Folder& folder);

// Opens the name in folder for looking at and locking, never through a symbolic link and never
// waiting on a FIFO or a device; with create set, a missing file is made. Busy: another has it
// open and shares it with nobody. Failed: error says why.
Opened open(const Folder& folder, const std::string& name, bool create, std::intptr_t& handle,
            std::string& error);
// Whether the open file is a regular file (of this user, when ownOnly is set).
bool isRegularFile(std::intptr_t handle, bool ownOnly);
// Whether the name in folder still names the open file: it was neither removed nor replaced.
bool namesOpenFile(const Folder& folder, const std::string& name, std::intptr_t handle);
void close(std::intptr_t handle);
bool remove(const Folder& folder, const std::string& name);

// The first bytes of the open file, up to limit; false when reading failed.
bool readStart(std::intptr_t handle, std::size_t limit, std::string& text);
// Makes text the whole of the open file's contents, which only its owner may read where the
// system has owners; false when writing failed.
bool rewrite(std::intptr_t handle, const std::string& text);
// Adds text at the end of the open file; false when writing failed.
bool append(std::intptr_t handle, const std::string& text);

// The number of the running process.
unsigned long processNumber();

}  // namespace ostrune::lockcalls
