#include "StdTargetFolder.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "core/SfxError.h"

namespace ostrune::sfx {

namespace {

std::string systemReason() {
  return std::strerror(errno);
}

class StdOutputFile : public OutputFile {
 public:
  StdOutputFile(std::FILE* file, std::filesystem::path written, std::filesystem::path target,
                std::string name)
      : file_(file),
        written_(std::move(written)),
        target_(std::move(target)),
        name_(std::move(name)) {}

  ~StdOutputFile() override {
    if (file_ != nullptr) {
      std::fclose(file_);
    }
    if (!committed_) {
      std::error_code ignored;
      std::filesystem::remove(written_, ignored);
    }
  }

  void write(const std::uint8_t* data, std::size_t size) override {
    if (std::fwrite(data, 1, size, file_) != size) {
      throw SfxError("cannot write " + name_ + ": " + systemReason());
    }
  }

  void commit(std::optional<std::int64_t> modified) override {
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fflush(file) != 0 || std::fclose(file) != 0) {
      throw SfxError("cannot write " + name_ + ": " + systemReason());
    }
    std::error_code error;
    if (modified) {
      const auto time = std::chrono::file_clock::from_sys(
          std::chrono::sys_seconds(std::chrono::seconds(*modified)));
      std::filesystem::last_write_time(written_, time, error);
    }
    if (!error && written_ != target_) {
      std::filesystem::rename(written_, target_, error);
    }
    if (error) {
      throw SfxError("cannot write " + name_ + ": " + error.message());
    }
    committed_ = true;
  }

 private:
  std::FILE* file_;
  std::filesystem::path written_;
  std::filesystem::path target_;
  std::string name_;
  bool committed_ = false;
};

}  // namespace

std::filesystem::path StdTargetFolder::full(const std::vector<std::string>& path) const {
  std::filesystem::path result = root_;
  for (const std::string& part : path) {
    result /= part;
  }
  return result;
}

TargetFolder::Kind StdTargetFolder::kind(const std::vector<std::string>& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(full(path), error);
  switch (status.type()) {
    case std::filesystem::file_type::not_found:
      return Kind::Missing;
    case std::filesystem::file_type::regular:
      return Kind::File;
    case std::filesystem::file_type::directory:
      return Kind::Folder;
    default:
      return Kind::Other;
  }
}

void StdTargetFolder::makeFolder(const std::vector<std::string>& path) {
  std::error_code error;
  if (!std::filesystem::create_directory(full(path), error) || error) {
    throw SfxError("cannot create the folder " + joinPath(path, '/') + ": " +
                   (error ? error.message() : std::string("it exists")));
  }
}

std::unique_ptr<OutputFile> StdTargetFolder::create(const std::vector<std::string>& path,
                                                    bool replace) {
  const std::filesystem::path target = full(path);
  const std::string name = joinPath(path, '/');
  std::filesystem::path written = target;
  std::FILE* file = nullptr;
  // "x": never open a file that exists, so nothing of it is lost.
  if (replace) {
    for (int attempt = 0; file == nullptr && attempt < 100; ++attempt) {
      written = target;
      written += ".sfx" + std::to_string(attempt) + ".tmp";
      file = std::fopen(written.c_str(), "wbx");
      if (file == nullptr && errno != EEXIST) {
        break;
      }
    }
  } else {
    file = std::fopen(written.c_str(), "wbx");
  }
  if (file == nullptr) {
    throw SfxError("cannot create " + name + ": " + systemReason());
  }
  return std::make_unique<StdOutputFile>(file, written, target, name);
}

}  // namespace ostrune::sfx
