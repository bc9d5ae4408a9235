#include "zipengine/ArchiveFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "formats/ByteSource.h"
#include "formats/ZipArchive.h"

namespace ostrune::zipengine {

namespace {

// The most that the new archive's writes gather before they go out.
constexpr std::size_t writeBufferSize = 1u << 20;

}  // namespace

ArchiveFile::ArchiveFile(std::string path, SaveFileMaker makeSaveFile)
    : path_(std::move(path)), makeSaveFile_(std::move(makeSaveFile)) {
  zip_error_init(&error_);
}

ArchiveFile::~ArchiveFile() {
  zip_error_fini(&error_);
}

zip_source_t* ArchiveFile::source(zip_error_t* error) {
  return zip_source_function_create(&ArchiveFile::callback, this, error);
}

zip_int64_t ArchiveFile::callback(void* file, void* data, zip_uint64_t length,
                                  zip_source_cmd_t command) {
  auto* self = static_cast<ArchiveFile*>(file);
  try {
    return self->command(data, length, command);
  } catch (...) {
    // Nothing may be thrown through libzip.
    zip_error_set(&self->error_, ZIP_ER_MEMORY, 0);
    return -1;
  }
}

zip_int64_t ArchiveFile::fail(int zipError, std::string why) {
  if (failure_.empty()) {
    failure_ = std::move(why);
  }
  zip_error_set(&error_, zipError, 0);
  return -1;
}

namespace {

// The open archive as the self-extractor's archive reader reads it.
class OpenArchive : public formats::ByteSource {
 public:
  explicit OpenArchive(NativeFile& file) : file_(file) {}
  std::uint64_t size() const override { return file_.size(); }
  std::size_t readAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) override {
    if (!file_.seek(offset)) {
      return 0;
    }
    std::size_t done = 0;
    while (done < length) {
      const std::int64_t got = file_.read(out + done, length - done);
      if (got <= 0) {
        break;
      }
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

 private:
  NativeFile& file_;
};

}  // namespace

std::uint64_t ArchiveFile::dataInFront() {
  // The self-extractor's reader knows an archive behind a program; the offsets of one that
  // libzip can open count from the start of the file, so its first entry, or its directory
  // when it has none, ends what stands in front.
  try {
    OpenArchive source(reading_);
    const formats::ZipArchive archive(source, 0, false);
    std::uint64_t first = archive.directoryStart();
    for (const formats::ZipEntry& entry : archive.entries()) {
      first = std::min(first, entry.localHeader);
    }
    return first;
  } catch (const std::exception&) {
    // Not an archive that reader takes (Zip64 among them, which no self-extractor of ours
    // carries): nothing in front to keep.
    return 0;
  }
}

bool ArchiveFile::copyDataInFront() {
  OpenArchive source(reading_);
  std::vector<std::uint8_t> buffer(std::min<std::uint64_t>(dataInFront_, 1u << 20));
  for (std::uint64_t at = 0; at < dataInFront_;) {
    const std::size_t step =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), dataInFront_ - at));
    if (source.readAt(at, buffer.data(), step) != step) {
      fail(ZIP_ER_READ, "Cannot read the archive: " + reading_.errorText());
      return false;
    }
    if (!writing_->write(at, buffer.data(), step)) {
      fail(ZIP_ER_WRITE, "Cannot write the archive: " + writing_->errorText());
      return false;
    }
    at += step;
  }
  // libzip goes on reading where it was.
  if (!reading_.seek(readAt_)) {
    fail(ZIP_ER_SEEK, "Cannot read the archive: " + reading_.errorText());
    return false;
  }
  writeAt_ = written_ = dataInFront_;
  return true;
}

bool ArchiveFile::writeOut(std::uint64_t offset, const std::uint8_t* data, std::size_t length) {
  if (!writing_->write(offset, data, length)) {
    fail(ZIP_ER_WRITE, "Cannot write the archive: " + writing_->errorText());
    return false;
  }
  if (mirror_) {
    // What stands in front of the first entry is not mirrored; libzip writes behind it.
    const std::uint64_t skip = offset < dataInFront_ ? dataInFront_ - offset : 0;
    if (skip < length &&
        !mirror_->write(offset + skip - dataInFront_, data + skip, length - skip)) {
      mirror_.reset();  // given up: the archive itself goes on
    }
  }
  return true;
}

bool ArchiveFile::flush() {
  if (bufferFill_ == 0) {
    return true;
  }
  const std::size_t fill = std::exchange(bufferFill_, 0);
  return writeOut(bufferAt_, buffer_.get(), fill);
}

bool ArchiveFile::put(const std::uint8_t* data, std::size_t length) {
  while (length > 0) {
    if (bufferFill_ == 0) {
      if (length >= writeBufferSize) {
        // As large as the buffer: it goes out as it is.
        if (!writeOut(writeAt_, data, length)) {
          return false;
        }
        writeAt_ += length;
        return true;
      }
      bufferAt_ = writeAt_;
    }
    // The buffer holds one run of bytes: a write that does not join or overlap it, or that
    // finds it full, sends it out first.
    if (writeAt_ < bufferAt_ || writeAt_ > bufferAt_ + bufferFill_ ||
        writeAt_ == bufferAt_ + writeBufferSize) {
      if (!flush()) {
        return false;
      }
      continue;
    }
    const std::size_t at = static_cast<std::size_t>(writeAt_ - bufferAt_);
    const std::size_t count = std::min(length, writeBufferSize - at);
    std::memcpy(buffer_.get() + at, data, count);
    bufferFill_ = std::max(bufferFill_, at + count);
    writeAt_ += count;
    data += count;
    length -= count;
  }
  return true;
}

zip_int64_t ArchiveFile::stat(void* data, zip_uint64_t length) {
  auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
  if (st == nullptr) {
    return -1;
  }
  zip_stat_init(st);
  if (reading_.isOpen()) {
    st->valid = ZIP_STAT_SIZE;
    st->size = reading_.size();
    return sizeof(zip_stat_t);
  }
  std::error_code error;
  const std::uint64_t size = std::filesystem::file_size(pathFromUtf8(path_), error);
  if (error) {
    std::error_code looked;
    if (!std::filesystem::exists(pathFromUtf8(path_), looked) && !looked) {
      // libzip takes "read error, no such file" for an archive yet to be made.
      zip_error_set(&error_, ZIP_ER_READ, ENOENT);
      return -1;
    }
    return fail(ZIP_ER_READ, "Cannot read the archive: " + error.message());
  }
  st->valid = ZIP_STAT_SIZE;
  st->size = size;
  return sizeof(zip_stat_t);
}

zip_int64_t ArchiveFile::command(void* data, zip_uint64_t length, zip_source_cmd_t command) {
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      return ZIP_SOURCE_SUPPORTS_WRITABLE;
    case ZIP_SOURCE_STAT:
      return stat(data, length);
    case ZIP_SOURCE_OPEN:
      return openToRead();
    case ZIP_SOURCE_READ:
      return read(data, length);
    case ZIP_SOURCE_SEEK:
      return seek(data, length);
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(readAt_);
    case ZIP_SOURCE_CLOSE:
      reading_.close();
      return 0;
    case ZIP_SOURCE_BEGIN_WRITE:
      return beginWrite();
    case ZIP_SOURCE_WRITE:
      if (!put(static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(length))) {
        return -1;
      }
      written_ = std::max(written_, writeAt_);
      return static_cast<zip_int64_t>(length);
    case ZIP_SOURCE_SEEK_WRITE: {
      const zip_int64_t to =
          zip_source_seek_compute_offset(writeAt_, written_, data, length, &error_);
      if (to < 0) {
        return -1;
      }
      writeAt_ = static_cast<std::uint64_t>(to);
      return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
      return static_cast<zip_int64_t>(writeAt_);
    case ZIP_SOURCE_COMMIT_WRITE:
      return commitWrite();
    case ZIP_SOURCE_ROLLBACK_WRITE:
      bufferFill_ = 0;
      mirror_.reset();
      if (writing_) {
        writing_->discard();
        writing_.reset();
      }
      return 0;
    case ZIP_SOURCE_REMOVE:
      return remove();
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&error_, data, length);
    case ZIP_SOURCE_FREE:
      return 0;
    default:
      zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

zip_int64_t ArchiveFile::openToRead() {
  if (reading_.open(path_, NativeFile::FinalLink::Follow) != NativeFile::Open::Opened) {
    return fail(ZIP_ER_OPEN, "Cannot read the archive: " + reading_.errorText());
  }
  dataInFront_ = dataInFront();
  if (!reading_.seek(0)) {
    return fail(ZIP_ER_SEEK, "Cannot read the archive: " + reading_.errorText());
  }
  readAt_ = 0;
  return 0;
}

zip_int64_t ArchiveFile::read(void* data, zip_uint64_t length) {
  const std::int64_t got =
      reading_.read(data, static_cast<std::size_t>(std::min<zip_uint64_t>(length, 1u << 30)));
  if (got < 0) {
    return fail(ZIP_ER_READ, "Cannot read the archive: " + reading_.errorText());
  }
  readAt_ += static_cast<std::uint64_t>(got);
  return got;
}

zip_int64_t ArchiveFile::seek(void* data, zip_uint64_t length) {
  const zip_int64_t to =
      zip_source_seek_compute_offset(readAt_, reading_.size(), data, length, &error_);
  if (to < 0) {
    return -1;
  }
  if (!reading_.seek(static_cast<std::uint64_t>(to))) {
    return fail(ZIP_ER_SEEK, "Cannot read the archive: " + reading_.errorText());
  }
  readAt_ = static_cast<std::uint64_t>(to);
  return 0;
}

std::unique_ptr<NativeSaveFile> ArchiveFile::newSaveFile() const {
  std::unique_ptr<NativeSaveFile> file = makeSaveFile_ ? makeSaveFile_() : nullptr;
  return file ? std::move(file) : std::make_unique<NativeSaveFile>();
}

zip_int64_t ArchiveFile::beginWrite() {
  writing_ = newSaveFile();
  writeAt_ = written_ = 0;
  bufferFill_ = 0;
  if (!buffer_) {
    buffer_.reset(new std::uint8_t[writeBufferSize]);
  }
  if (!writing_->begin(path_)) {
    return fail(ZIP_ER_TMPOPEN, "Cannot write the archive: " + writing_->errorText());
  }
  if (reading_.isOpen() && dataInFront_ > 0 && !copyDataInFront()) {
    return -1;
  }
  if (!reading_.isOpen()) {
    dataInFront_ = 0;
  }
  mirror_.reset();
  if (!mirrorPath_.empty()) {
    mirror_ = newSaveFile();
    if (!mirror_->begin(mirrorPath_, NativeSaveFile::Replace::Allowed,
                        NativeSaveFile::Durability::Unsynced)) {
      mirror_.reset();
    }
  }
  return 0;
}

zip_int64_t ArchiveFile::commitWrite() {
  // Everything of the old archive has been copied by now; closing it first lets the new one
  // take its place on systems that cannot replace an open file.
  reading_.close();
  if (!flush()) {
    return -1;
  }
  if (!writing_->commit()) {
    mirror_.reset();
    return fail(ZIP_ER_WRITE, "Cannot write the archive: " + writing_->errorText());
  }
  writing_.reset();
  // A mirror whose rename fails is removed by it.
  if (mirror_) {
    mirror_->commit();
    mirror_.reset();
  }
  return 0;
}

zip_int64_t ArchiveFile::remove() {
  // libzip removes an archive that is left without entries; the engine never empties one.
  std::error_code error;
  std::filesystem::remove(pathFromUtf8(path_), error);
  if (error) {
    return fail(ZIP_ER_REMOVE, "Cannot remove the archive: " + error.message());
  }
  return 0;
}

}  // namespace ostrune::zipengine
