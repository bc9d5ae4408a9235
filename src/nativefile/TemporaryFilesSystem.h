#pragma once

// The few calls of the platform's own that the temporary files' locks are made of, for
// TemporaryFiles.cpp; TemporaryFilesPosix.cpp and TemporaryFilesWin32.cpp give them.

#include <cstdint>
#include <string>

namespace ostrune::lockcalls {

inline constexpr std::intptr_t closedHandle = -1;

enum class Opened { Open, Busy, Failed };

// Opens path for looking at and locking, never through a symbolic link and never waiting on a
// FIFO or a device; with create set, a missing file is made. Busy: another has it open and
// shares it with nobody. Failed: error says why.
Opened open(const std::string& path, bool create, std::intptr_t& handle, std::string& error);
// Whether the open file is a regular file (of this user, when ownOnly is set).
bool isRegularFile(std::intptr_t handle, bool ownOnly);
void close(std::intptr_t handle);
bool remove(const std::string& path);

}  // namespace ostrune::lockcalls
