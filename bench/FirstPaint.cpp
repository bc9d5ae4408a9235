/*
 * Times a window program up to its first visible pixel by watching the X server's screen memory.
 * The VirtualScreen constructor starts Xvfb, learns its display number through a pipe and maps its
 * screen file; painted() then only reads that memory. timeFirstPaint() polls it while the program
 * runs, takes the time, reads the loaded libraries, and only then kills and reaps the program. One
 * screen serves several starts in turn, each beginning on a black screen.
 */
#include "FirstPaint.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

namespace ostrune::bench {
namespace {

// The fields of the screen file's header (an XWD header of 32-bit big-endian words) that say
// where its pixels lie.
constexpr std::size_t kXwdHeightField = 20;
constexpr std::size_t kXwdBitsPerPixelField = 44;
constexpr std::size_t kXwdBytesPerLineField = 48;

std::uint32_t bigEndianAt(const unsigned char* bytes, std::size_t offset) {
  return std::uint32_t(bytes[offset]) << 24 | std::uint32_t(bytes[offset + 1]) << 16 |
         std::uint32_t(bytes[offset + 2]) << 8 | std::uint32_t(bytes[offset + 3]);
}

// The shared libraries that the process has mapped, by their file names.
std::set<std::string> mappedLibraries(pid_t process) {
  // A library is mapped in several segments, each with a line of its own; the set counts it once.
  std::set<std::string> names;
  std::ifstream maps("/proc/" + std::to_string(process) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    const std::size_t slash = line.rfind('/');
    // The search starts at the last slash, so a folder with ".so" in its name does not count,
    // while a versioned name such as libx.so.6 does.
    if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) {
      names.insert(line.substr(slash + 1));
    }
  }
  return names;
}

}  // namespace

VirtualScreen::VirtualScreen() {
  char folder[] = "/tmp/ostrune-screen-XXXXXX";
  if (::mkdtemp(folder) == nullptr) {
    qFatal("cannot make a folder for the screen");
  }
  folder_ = folder;
  int ready[2];
  if (::pipe(ready) != 0) {
    qFatal("cannot make a pipe");
  }
  server_ = ::fork();
  if (server_ == 0) {
    ::close(ready[0]);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    ::dup2(quiet, 2);
    const std::string fd = std::to_string(ready[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-br",
             "-nocursor", "-nolisten", "tcp", "-fbdir", folder, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ready[1]);
  // With the parent's write end closed, the read below ends when the server exits without
  // answering, instead of waiting forever. The server writes its number and a newline once it is
  // ready: "7" and a newline become ":7".
  char number[32] = {};
  std::size_t got = 0;
  for (ssize_t n; got + 1 < sizeof number && (n = ::read(ready[0], number + got, 1)) > 0;) {
    if (number[got] == '\n') {
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(ready[0]);
  number[got] = '\0';
  if (got == 0) {
    qFatal("Xvfb did not start (is it installed?)");
  }
  display_ = std::string(":") + number;

  const std::string file = folder_ + "/Xvfb_screen0";
  const int fd = ::open(file.c_str(), O_RDONLY);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0) {
    qFatal("cannot read the screen file %s", file.c_str());
  }
  mapSize_ = static_cast<std::size_t>(status.st_size);
  // The mapping outlives the descriptor closed next, and being shared it shows what the server
  // draws later.
  map_ = ::mmap(nullptr, mapSize_, PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  if (map_ == MAP_FAILED) {
    qFatal("cannot map the screen file");
  }
  const auto* bytes = static_cast<const unsigned char*>(map_);
  const std::size_t height = bigEndianAt(bytes, kXwdHeightField);
  const std::size_t bytesPerLine = bigEndianAt(bytes, kXwdBytesPerLineField);
  // painted() reads whole 32-bit words, and the pixel pointer is counted back from the end of the
  // file, so both conditions must hold before it is formed.
  if (bigEndianAt(bytes, kXwdBitsPerPixelField) != 32 || bytesPerLine * height > mapSize_) {
    qFatal("the screen file is not laid out as expected");
  }
  // The pixels end the file.
  pixels_ = reinterpret_cast<const std::uint32_t*>(bytes + mapSize_ - bytesPerLine * height);
  // Padding at the end of a line would count too. A 1024x768 screen with 4096 bytes a line gives
  // 786432 words.
  pixelCount_ = bytesPerLine * height / 4;
}

VirtualScreen::~VirtualScreen() {
  if (map_ != nullptr && map_ != MAP_FAILED) {
    ::munmap(map_, mapSize_);
  }
  if (server_ > 0) {
    ::kill(server_, SIGTERM);
    // The server is gone before its files and folder are removed.
    reapChild(server_);
  }
  std::remove((folder_ + "/Xvfb_screen0").c_str());
  ::rmdir(folder_.c_str());
}

bool VirtualScreen::painted() const {
  // Whole words at a time; the byte above the colour is not looked at.
  std::uint32_t any = 0;
  for (std::size_t i = 0; i < pixelCount_; ++i) {
    any |= pixels_[i];
    // Testing once in 4096 words keeps the loop cheap yet lets a painted screen end it early; the
    // return after the loop covers a remainder shorter than that.
    if ((i & 4095) == 4095 && (any & 0xffffffu) != 0) {
      return true;
    }
  }
  return (any & 0xffffffu) != 0;
}

FirstPaint timeFirstPaint(const VirtualScreen& screen, ChildCommand program) {
  program.environment["DISPLAY"] = screen.display();
  program.environment["QT_QPA_PLATFORM"] = "xcb";
  const int quiet = ::open("/dev/null", O_WRONLY);
  QElapsedTimer clock;
  clock.start();
  const pid_t child = startChild(program, quiet);
  ::close(quiet);
  FirstPaint result;
  while (!screen.painted()) {
    if (clock.elapsed() > 30000) {
      ::kill(child, SIGKILL);
      reapChild(child);
      qFatal("%s showed nothing in 30 s", program.command.front().c_str());
    }
    // The pause bounds how late a pixel is noticed, together with the time of one pass over the
    // screen.
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  // The time is taken before the libraries are read, so that reading does not count.
  result.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  // This needs the process alive: its map list is empty once it has ended.
  const std::set<std::string> libraries = mappedLibraries(child);
  result.libraries = static_cast<int>(libraries.size());
  for (const char* watched : {"libQt6Network", "libQt6Multimedia", "libpulse.", "libqgif",
                              "libqjpeg", "libqico", "libqsvg", "libqtiff", "libqwebp"}) {
    for (const std::string& name : libraries) {
      if (name.rfind(watched, 0) == 0) {
        if (!result.loadedOf.empty()) {
          result.loadedOf += ' ';
        }
        // Skips "lib", so "libqgif" is noted as "qgif"; the break notes each watched name once,
        // however many files match.
        result.loadedOf += watched + 3;
        break;
      }
    }
  }
  ::kill(child, SIGKILL);
  result.peakMb = reapChild(child).peakMb;
  // The server removes the window only after the killed program's connection drops. Pixels left
  // over would make the next start look painted at once, so this waits for black, but at most 5 s.
  QElapsedTimer cleared;
  cleared.start();
  while (screen.painted() && cleared.elapsed() < 5000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return result;
}

}  // namespace ostrune::bench
