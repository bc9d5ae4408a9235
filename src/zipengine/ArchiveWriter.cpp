#include "zipengine/ArchiveWriter.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "formats/DosTime.h"
#include "zipengine/DeflateJoin.h"

namespace ostrune::zipengine {

namespace {

// Streamed files are read in steps of this size; each step is one progress report.
constexpr std::size_t streamStep = 1u << 20;

// The Unix file type bits of a regular file, in the high half of the external attributes.
constexpr std::uint32_t unixRegularFile = 0100000;

}  // namespace

ArchiveWriter::ArchiveWriter(std::string archivePath, const EngineLimits& limits,
                             ReportChannel& reports, SaveFileMaker makeSaveFile)
    : archivePath_(std::move(archivePath)),
      limits_(limits),
      reports_(reports),
      makeSaveFile_(std::move(makeSaveFile)),
      dosTimes_(std::make_unique<const formats::DosTimeRange>()) {}

ArchiveWriter::~ArchiveWriter() = default;

// Every message ends by saying that nothing was added, so call this only on a way out that leaves
// the archive unwritten. The reason must come as a whole sentence with its full stop.
void ArchiveWriter::failed(const std::string& why) {
  reports_.message(EngineMessageArchiveFailed,
                   why + " Nothing was added to \"" + archivePath_ + "\".");
}

bool ArchiveWriter::open(zip_t*& archive) {
  namespace fs = std::filesystem;
  int flags = ZIP_CREATE;
  std::error_code error;
  // The error is not looked at: a status that cannot be had counts as no file here, and opening
  // through libzip then brings out the reason.
  const fs::file_status status = fs::status(pathFromUtf8(archivePath_), error);
  if (fs::exists(status)) {
    if (fs::is_directory(status)) {
      failed("The archive's name is that of a folder.");
      return false;
    }
    if (!fs::is_regular_file(status)) {
      failed("The archive's name is that of something other than a file.");
      return false;
    }
    // An empty file holds nothing to keep: it becomes the new archive.
    if (fs::file_size(pathFromUtf8(archivePath_), error) == 0 && !error) {
      flags |= ZIP_TRUNCATE;
    }
  }
  // Kept in a member because the libzip source reads and writes through it until the archive is
  // closed or discarded.
  archiveFile_ = std::make_unique<ArchiveFile>(archivePath_, makeSaveFile_);
  zip_error_t openError;
  zip_error_init(&openError);
  zip_source_t* source = archiveFile_->source(&openError);
  archive = source == nullptr ? nullptr : zip_open_from_source(source, flags, &openError);
  if (archive == nullptr) {
    // Only a successful open hands the source over to libzip; after a failed one it is still ours
    // to free.
    if (source != nullptr) {
      zip_source_free(source);
    }
    // The file's own reason comes first, as it says more than libzip's code. The text from
    // zip_error_strerror belongs to openError, so the message is built before zip_error_fini.
    failed(!archiveFile_->failure().empty()
               ? archiveFile_->failure() + "."
               : std::string("Cannot open the archive: ") + zip_error_strerror(&openError) + ".");
    zip_error_fini(&openError);
    return false;
  }
  zip_error_fini(&openError);
  return true;
}

bool ArchiveWriter::addEntries(zip_t* archive, const WriteOptions& options) {
  if (!options.comment.empty() &&
      zip_set_archive_comment(
          archive, options.comment.data(),
          static_cast<zip_uint16_t>(std::min<std::size_t>(options.comment.size(), 0xFFFF))) < 0) {
    failed(std::string("Cannot set the archive's comment: ") + zip_strerror(archive) + ".");
    return false;
  }
  for (std::size_t i = 0; i < entryCount_; ++i) {
    const PlannedFile& file = *entries_[i].file;
    if (options.separateDirs) {
      for (std::size_t slash = file.entryName.find('/'); slash != std::string::npos;
           slash = file.entryName.find('/', slash + 1)) {
        const std::string folder = file.entryName.substr(0, slash + 1);
        if (zip_name_locate(archive, folder.c_str(), 0) < 0 &&
            zip_dir_add(archive, folder.c_str(), ZIP_FL_ENC_UTF_8) < 0) {
          failed("Cannot add the folder \"" + folder + "\": " + zip_strerror(archive) + ".");
          return false;
        }
      }
    }
    Entry* const entry = &entries_[i];
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(&sourceCallback, entry, &error);
    if (source == nullptr) {
      failed(std::string("Cannot add \"") + file.entryName + "\": " + zip_error_strerror(&error) +
             ".");
      zip_error_fini(&error);
      return false;
    }
    zip_error_fini(&error);
    const zip_int64_t index =
        zip_file_add(archive, file.entryName.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      failed("Cannot add \"" + file.entryName + "\": " + zip_strerror(archive) + ".");
      return false;
    }
    entry->index = static_cast<zip_uint64_t>(index);
    // A pooled file comes as a finished deflate stream, which libzip copies as it stands when
    // the entry keeps its default method; the others are stored or compressed by libzip.
    int status = 0;
    if (file.store || file.size == 0) {
      status = zip_set_file_compression(archive, entry->index, ZIP_CM_STORE, 0);
    } else if (!entry->pooled) {
      status = zip_set_file_compression(archive, entry->index, ZIP_CM_DEFLATE,
                                        static_cast<zip_uint32_t>(options.level));
    }
    if (status != 0) {
      failed("Cannot add \"" + file.entryName + "\": " + zip_strerror(archive) + ".");
      return false;
    }
  }
  return true;
}

void ArchiveWriter::makeEntries(const std::vector<PlannedFile>& files) {
  // One block for the entries of the whole batch; libzip and the pool keep pointers into it.
  entryCount_ = files.size();
  entries_ = std::make_unique<Entry[]>(entryCount_);
  for (std::size_t i = 0; i < entryCount_; ++i) {
    Entry& entry = entries_[i];
    entry.writer = this;
    entry.file = &files[i];
    entry.pooled = !files[i].store && files[i].size > 0;
  }
}

void ArchiveWriter::startPool(const WriteOptions& options) {
  // libzip writes the entries in the order of their index; a replaced entry keeps the place of
  // the one it replaces. The pool works in that order, and so do the reports.
  std::vector<Entry*> order;
  order.reserve(entryCount_);
  for (std::size_t i = 0; i < entryCount_; ++i) {
    order.push_back(&entries_[i]);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const Entry* a, const Entry* b) { return a->index < b->index; });
  std::vector<CompressionPool::Job> jobs;
  for (Entry* entry : order) {
    if (entry->pooled) {
      entry->job = jobs.size();
      jobs.push_back({&entry->file->diskPath, entry->file->size, &entry->file->identity,
                      entry->file->changed});
    }
  }
  const std::size_t pooled = jobs.size();
  const std::size_t streamed = entryCount_ - pooled;
  const unsigned threads = limits_.threads != 0 ? limits_.threads : usableProcessorCount();
  pool_ = std::make_unique<CompressionPool>(std::move(jobs), options.level, threads,
                                            limits_.pieceSize, limits_.memoryBudget);
  for (Entry* entry : order) {
    if (entry->pooled) {
      entry->piece = pool_->firstPiece(entry->job);
      entry->pieceEnd = entry->piece + pool_->pieceCount(entry->job);
    }
  }
  if (options.trace) {
    std::string text = std::to_string(pooled) + " files compressed on " +
                       std::to_string(pool_->threadCount()) + " threads, " +
                       std::to_string(streamed) + " streamed.";
    if (pool_->totalPieces() > pooled) {
      text += ' ';
      text += std::to_string(pool_->totalPieces()) + " pieces in all: files above " +
              std::to_string(limits_.pieceSize) + " bytes cut into pieces of that size.";
    }
    reports_.message(EngineMessageNotice, text);
  }
}

std::int32_t ArchiveWriter::write(const std::vector<PlannedFile>& files,
                                  const WriteOptions& options) {
  zip_t* opened = nullptr;
  if (!open(opened)) {
    return 0;
  }
  // Discarded, leaving the file as it was, on every way out but a successful close.
  std::unique_ptr<zip_t, decltype(&zip_discard)> archive(opened, &zip_discard);
  archiveFile_->mirrorTo(options.mirror);
  level_ = options.level;
  makeEntries(files);
  // In a new archive the entries take the order of the batch, which the pool can follow from
  // the start: the workers compress the first files while the others are added. Where entries
  // of the old archive are replaced, the order is known once all are in.
  const bool fresh = zip_get_num_entries(archive.get(), 0) == 0;
  if (fresh) {
    startPool(options);
  }
  if (!addEntries(archive.get(), options)) {
    return 0;
  }
  if (!fresh) {
    startPool(options);
  }
  if (zip_close(archive.get()) != 0) {
    const std::string libraryText = zip_strerror(archive.get());
    archive.reset();
    pool_.reset();
    if (cancelled_) {
      reports_.message(EngineMessageCancelled,
                       "Stopped on request. Nothing was added to \"" + archivePath_ + "\".");
    } else if (!leftOut_.empty() && failure_.empty() && archiveFile_->failure().empty()) {
      // Given up for a file that is not as planned: the caller writes again without it.
    } else if (!failure_.empty()) {
      failed(failure_);
    } else if (!archiveFile_->failure().empty()) {
      failed(archiveFile_->failure() + ".");
    } else {
      failed("Cannot write the archive: " + libraryText + ".");
    }
    return 0;
  }
  archive.release();  // NOLINT(bugprone-unused-return-value): zip_close freed it
  pool_.reset();
  return static_cast<std::int32_t>(entryCount_);
}

zip_int64_t ArchiveWriter::sourceCallback(void* entry, void* data, zip_uint64_t length,
                                          zip_source_cmd_t command) {
  Entry& e = *static_cast<Entry*>(entry);
  try {
    return e.writer->command(e, data, length, command);
  } catch (...) {
    // Nothing may be thrown through libzip.
    zip_error_set(&e.error, ZIP_ER_MEMORY, 0);
    return -1;
  }
}

// Only the first reason is kept, as later ones may merely follow from it. The error code stays in
// the entry until libzip asks for it with ZIP_SOURCE_ERROR; the -1 can be returned to libzip
// directly.
zip_int64_t ArchiveWriter::fail(Entry& entry, int zipError, const std::string& why) {
  if (failure_.empty()) {
    failure_ = why;
  }
  zip_error_set(&entry.error, zipError, 0);
  return -1;
}

zip_int64_t ArchiveWriter::leaveOut(Entry& entry, const ReadFault& fault) {
  leftOut_.push_back({entry.file, fault});
  zip_error_set(&entry.error, ZIP_ER_READ, 0);
  return -1;
}

// Leaves failure_ alone, so that write() can tell a stop from a failure.
zip_int64_t ArchiveWriter::cancel(Entry& entry) {
  cancelled_ = true;
  zip_error_set(&entry.error, ZIP_ER_CANCELLED, 0);
  return -1;
}

// Counted even when the bytes are 0, so byteReports tells whether this file has had a bytes report
// yet. False means the caller wants to stop.
bool ArchiveWriter::reportBytes(Entry& entry, std::uint64_t bytes) {
  ++entry.byteReports;
  return reports_.send(EngineActionBytesDone, bytes);
}

bool ArchiveWriter::begin(Entry& entry) {
  // Set before the report goes out, because libzip may ask for the stat several times and the file
  // must be announced only once.
  entry.begun = true;
  if (!reports_.send(EngineActionFileBegins, entry.file->size, entry.file->entryName)) {
    cancel(entry);
    return false;
  }
  // A file of one piece is awaited here, so that libzip learns its sizes and CRC-32 before it
  // writes the entry's header; the pieces of a larger one are awaited as libzip reads them.
  if (entry.pooled && entry.pieceEnd - entry.piece == 1) {
    return takePiece(entry);
  }
  return true;
}

bool ArchiveWriter::takePiece(Entry& entry) {
  // Reports the bytes the worker has read while it works on the piece, and at least every
  // heartbeat, so that the caller's window stays alive and a request to stop is seen.
  std::uint64_t reported = 0;
  for (;;) {
    std::uint64_t read = 0;
    const CompressionPool::State state =
        pool_->wait(entry.piece, std::chrono::milliseconds(limits_.heartbeatMs), read);
    const CompressionPool::Result& result = pool_->result(entry.piece);
    if (state == CompressionPool::State::Failed) {
      if (result.failure->fault) {
        leaveOut(entry, *result.failure->fault);
      } else {
        fail(entry, ZIP_ER_READ,
             "Cannot read \"" + entry.file->entryName + "\": " + result.failure->error + ".");
      }
      return false;
    }
    const std::uint64_t fresh = read - std::min(read, reported);
    const bool done = state == CompressionPool::State::Done;
    if ((fresh > 0 || !done || entry.byteReports == 0) && !reportBytes(entry, fresh)) {
      cancel(entry);
      return false;
    }
    reported += fresh;
    if (done) {
      // The first piece's CRC-32 is the file's so far: nothing to join it to.
      entry.crc = entry.pooledSize == 0 ? result.crc : joinCrc(entry.crc, result.crc, result.size);
      entry.pooledSize += result.size;
      entry.compressedSize += result.compressedSize;
      entry.reading = true;
      entry.readAt = 0;
      return true;
    }
  }
}

bool ArchiveWriter::piecesKnown(const Entry& entry) const {
  return entry.piece + (entry.reading ? 1 : 0) == entry.pieceEnd;
}

zip_int64_t ArchiveWriter::readPooled(Entry& entry, void* data, zip_uint64_t length) {
  for (;;) {
    if (entry.reading) {
      const CompressionPool::Result& result = pool_->result(entry.piece);
      if (entry.readAt < result.compressedSize) {
        const std::size_t count = static_cast<std::size_t>(
            std::min<zip_uint64_t>(length, result.compressedSize - entry.readAt));
        std::memcpy(data, result.data.get() + entry.readAt, count);
        entry.readAt += count;
        return static_cast<zip_int64_t>(count);
      }
      pool_->release(entry.piece);
      entry.reading = false;
      ++entry.piece;
    }
    if (entry.piece == entry.pieceEnd) {
      return 0;
    }
    if (!takePiece(entry)) {
      return -1;
    }
  }
}

zip_int64_t ArchiveWriter::stat(Entry& entry, void* data, zip_uint64_t length) {
  auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &entry.error);
  if (st == nullptr) {
    return -1;
  }
  if (!entry.begun && !begin(entry)) {
    return -1;
  }
  zip_stat_init(st);
  st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
  st->mtime = static_cast<time_t>(dosTimes_->clamp(entry.file->modified));
  st->size = entry.file->size;
  if (entry.pooled) {
    st->valid |= ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    st->comp_method = ZIP_CM_DEFLATE;
    st->encryption_method = ZIP_EM_NONE;
    // Until the last piece is in, the planned size stands and the CRC-32 is not known; libzip
    // asks again once it has read the data.
    if (piecesKnown(entry)) {
      st->valid |= ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
      st->size = entry.pooledSize;
      st->comp_size = entry.compressedSize;
      st->crc = entry.crc;
    }
  }
  return sizeof(zip_stat_t);
}

zip_int64_t ArchiveWriter::attributes(Entry& entry, void* data, zip_uint64_t length) {
  auto* attributes = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, length, &entry.error);
  if (attributes == nullptr) {
    return -1;
  }
  // Permissions of 0 mean none are known to set, and libzip's defaults stay. Otherwise the Unix
  // mode goes into the upper 16 bits: 0644 becomes 0100644, or 0x81A4, and is stored as
  // 0x81A40000.
  if (entry.file->permissions != 0) {
    attributes->valid |=
        ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
    attributes->host_system = ZIP_OPSYS_UNIX;
    attributes->external_file_attributes = (unixRegularFile | entry.file->permissions) << 16;
  }
  if (entry.pooled) {
    // The deflate level in bits 1 and 2, as libzip sets them for the data it compresses itself.
    attributes->valid |= ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
    // The mask limits the change to bits 1 and 2; the other flags remain libzip's. Levels 8 to 12
    // give 0x0002, levels 3 to 7 give 0.
    attributes->general_purpose_bit_mask = 0x0006;
    attributes->general_purpose_bit_flags = level_ >= 8   ? 0x0002
                                            : level_ == 2 ? 0x0004
                                            : level_ == 1 ? 0x0006
                                                          : 0;
  }
  return 0;
}

zip_int64_t ArchiveWriter::readStreamed(Entry& entry, void* data, zip_uint64_t length) {
  Entry::Streamed& in = *entry.streamed;
  if (in.bufferAt == in.bufferFill) {
    // No more than the planned size is taken: a file that grows is then found changed.
    const std::uint64_t left = entry.file->size - std::min(entry.file->size, in.read);
    const std::int64_t got =
        left == 0
            ? 0
            : in.stream.read(in.buffer.get(),
                             static_cast<std::size_t>(std::min<std::uint64_t>(left, streamStep)));
    if (got < 0) {
      return leaveOut(entry, readFault(in.stream));
    }
    if (got == 0) {
      if (const std::optional<ReadFault> changed =
              changedSincePlanned(in.stream, left == 0, entry.file->state())) {
        return leaveOut(entry, *changed);
      }
      // The end: an empty file still reports its bytes once, which fills the caller's bar.
      if (entry.byteReports == 0 && !reportBytes(entry, 0)) {
        return cancel(entry);
      }
      return 0;
    }
    in.read += static_cast<std::uint64_t>(got);
    in.bufferFill = static_cast<std::size_t>(got);
    in.bufferAt = 0;
    if (!reportBytes(entry, static_cast<std::uint64_t>(got))) {
      return cancel(entry);
    }
  }
  const std::size_t count =
      static_cast<std::size_t>(std::min<zip_uint64_t>(length, in.bufferFill - in.bufferAt));
  std::memcpy(data, in.buffer.get() + in.bufferAt, count);
  in.bufferAt += count;
  return static_cast<zip_int64_t>(count);
}

zip_int64_t ArchiveWriter::command(Entry& entry, void* data, zip_uint64_t length,
                                   zip_source_cmd_t command) {
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                            ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES:
      return attributes(entry, data, length);
    case ZIP_SOURCE_STAT:
      return stat(entry, data, length);
    case ZIP_SOURCE_OPEN:
      if (entry.pooled) {
        return 0;
      }
      entry.streamed = std::make_unique<Entry::Streamed>();
      if (const NativeFile::Open opened =
              entry.streamed->stream.openFound(entry.file->diskPath, entry.file->identity);
          opened != NativeFile::Open::Opened) {
        return leaveOut(entry, openFault(opened, entry.streamed->stream));
      }
      entry.streamed->buffer.reset(new std::uint8_t[streamStep]);
      return 0;
    case ZIP_SOURCE_READ:
      return entry.pooled ? readPooled(entry, data, length) : readStreamed(entry, data, length);
    case ZIP_SOURCE_CLOSE:
      if (entry.pooled) {
        for (std::size_t piece = entry.piece; piece < entry.pieceEnd; ++piece) {
          pool_->release(piece);
        }
      } else {
        entry.streamed.reset();
      }
      return 0;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&entry.error, data, length);
    case ZIP_SOURCE_FREE:
      return 0;
    default:
      zip_error_set(&entry.error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace ostrune::zipengine
