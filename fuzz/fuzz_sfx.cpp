// Feeds arbitrary bytes to the self-extractor's readers as if they were a whole program: the
// image end, the settings block, the archive's directory and every entry's data, and the
// extraction into a folder held in memory. Whatever the bytes hold, each must give a result or
// a FormatError (an SfxError from the extraction), never read outside them or crash; and no path
// that reaches the folder may climb out of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

#include "core/Extractor.h"
#include "core/SfxError.h"
#include "core/StartCommand.h"
#include "core/TargetFolder.h"
#include "formats/ByteSource.h"
#include "formats/FormatError.h"
#include "formats/PeImage.h"
#include "formats/SfxHeader.h"
#include "formats/ZipArchive.h"

namespace {

using namespace ostrune;
using namespace ostrune::sfx;

// A folder in memory that checks every path it is given.
class MemoryFolder : public TargetFolder {
 public:
  Kind kind(const std::vector<std::string>& path) override {
    check(path);
    const auto found = entries_.find(joinPath(path, '/'));
    return found == entries_.end() ? Kind::Missing : found->second;
  }
  void makeFolder(const std::vector<std::string>& path) override {
    check(path);
    entries_[joinPath(path, '/')] = Kind::Folder;
  }
  std::unique_ptr<OutputFile> create(const std::vector<std::string>& path, bool) override {
    check(path);
    entries_[joinPath(path, '/')] = Kind::File;
    return std::make_unique<NullFile>();
  }
  std::optional<std::uint64_t> freeSpace() override { return std::nullopt; }

 private:
  class NullFile : public OutputFile {
   public:
    void write(const std::uint8_t*, std::size_t) override {}
    void commit(std::optional<std::int64_t>) override {}
  };

  static void check(const std::vector<std::string>& path) {
    for (const std::string& part : path) {
      if (part.empty() || part == "." || part == ".." ||
          part.find_first_of("/\\:") != std::string::npos) {
        std::abort();  // a name that the extraction had to refuse
      }
    }
  }

  std::map<std::string, Kind> entries_;
};

class Answers : public ExtractObserver {
 public:
  OverwriteAnswer askOverwrite(const std::vector<std::string>&) override {
    return OverwriteAnswer::Yes;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  formats::MemoryByteSource source(data, size);
  try {
    formats::peImageEnd(source);
  } catch (const formats::FormatError&) {
  }
  std::uint64_t start = 0;
  try {
    const formats::SfxHeader header = formats::readSfxHeader(source, 0);
    if (header.end() > size || header.length % 4 != 0) {
      std::abort();
    }
    start = header.end();
    expandCommandLine(header.commandLine, "C:\\folder");
  } catch (const formats::FormatError&) {
  } catch (const SfxError&) {
  }
  for (const bool whole : {true, false}) {
    try {
      const formats::ZipArchive archive(source, start, whole);
      for (const formats::ZipEntry& entry : archive.entries()) {
        if (entry.localHeader < start || entry.localHeader >= size) {
          std::abort();
        }
      }
      MemoryFolder folder;
      Answers answers;
      Extractor(archive, folder, formats::OverwriteMode::Confirm, answers).runAll();
    } catch (const formats::FormatError&) {
    } catch (const SfxError&) {
    }
  }
  return 0;
}
