#include "zipengine/CompressionPool.h"

#include <libdeflate.h>

#include <algorithm>

#include "nativefile/NativeFile.h"
#include "zipengine/DeflateJoin.h"

namespace ostrune::zipengine {

namespace {

// Files are read in steps of this size, so that the writer can report the bytes read so far.
constexpr std::size_t readStep = 1u << 20;

}  // namespace

CompressionPool::CompressionPool(std::vector<Job> jobs, int level, unsigned threads,
                                 std::uint64_t pieceSize, std::uint64_t memoryBudget)
    : jobs_(std::move(jobs)), level_(std::clamp(level, 1, 12)), memoryBudget_(memoryBudget) {
  pieceSize = std::max<std::uint64_t>(pieceSize, 1);
  firstPiece_.reserve(jobs_.size() + 1);
  for (std::size_t job = 0; job < jobs_.size(); ++job) {
    firstPiece_.push_back(pieces_.size());
    const std::uint64_t size = jobs_[job].size;
    std::uint64_t offset = 0;
    do {
      const std::uint64_t length = std::min(size - offset, pieceSize);
      pieces_.push_back({job, offset, length, offset + length == size});
      offset += length;
    } while (offset < size);
  }
  firstPiece_.push_back(pieces_.size());
  results_.resize(pieces_.size());
  states_.assign(pieces_.size(), State::Waiting);
  charged_.assign(pieces_.size(), 0);
  released_.assign(pieces_.size(), false);
  bytesRead_.reset(new std::atomic<std::uint64_t>[pieces_.size()]);
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    bytesRead_[i].store(0);
  }
  const std::size_t wanted = std::min<std::size_t>(std::max(threads, 1u), pieces_.size());
  try {
    for (std::size_t i = 0; i < wanted; ++i) {
      threads_.emplace_back([this] { work(); });
    }
  } catch (const std::system_error&) {
    // Fewer threads than asked for; with none at all, wait() does the work itself.
  }
}

CompressionPool::~CompressionPool() {
  stop();
  for (std::thread& thread : threads_) {
    thread.join();
  }
}

void CompressionPool::stop() {
  std::lock_guard lock(mutex_);
  stopping_ = true;
  changed_.notify_all();
}

std::uint64_t CompressionPool::chargeOf(std::size_t piece) const {
  // The bytes read, and an output buffer a little larger than them.
  const std::uint64_t length = pieces_[piece].length;
  return 2 * length + length / 64 + 1024;
}

bool CompressionPool::takePiece(std::size_t& piece) {
  while (next_ < pieces_.size() && released_[next_]) {
    ++next_;  // no longer wanted
  }
  if (next_ >= pieces_.size()) {
    return false;
  }
  const std::uint64_t charge = chargeOf(next_);
  // Pieces start in order, so the one the writer needs next is never held up behind later ones.
  if (held_ != 0 && held_ + charge > memoryBudget_) {
    return false;
  }
  piece = next_++;
  held_ += charge;
  charged_[piece] = charge;
  return true;
}

void CompressionPool::finish(std::size_t piece) {
  states_[piece] = results_[piece].error.empty() ? State::Done : State::Failed;
  // What stays held until the writer releases the piece: its compressed bytes, or nothing when
  // it was released while it was being compressed.
  if (released_[piece]) {
    results_[piece].data.reset();
  }
  const std::uint64_t now = released_[piece] ? 0 : results_[piece].compressedSize;
  if (charged_[piece] > now) {
    held_ -= charged_[piece] - now;
    charged_[piece] = now;
  }
  changed_.notify_all();
}

void CompressionPool::work() {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(level_);
  std::unique_lock lock(mutex_);
  while (!stopping_ && next_ < pieces_.size()) {
    std::size_t piece = 0;
    if (!takePiece(piece)) {
      changed_.wait(lock);
      continue;
    }
    lock.unlock();
    run(piece, compressor);
    lock.lock();
    finish(piece);
  }
  lock.unlock();
  if (compressor != nullptr) {
    libdeflate_free_compressor(compressor);
  }
}

void CompressionPool::run(std::size_t piece, libdeflate_compressor* compressor) {
  Result& result = results_[piece];
  const Piece& part = pieces_[piece];
  if (compressor == nullptr) {
    result.error = "out of memory";
    return;
  }
  const Job& job = jobs_[part.job];
  NativeFile file;
  const auto fault = [&](ReadFault why) {
    result.error = file.errorText().empty() ? "it changed while it was read" : file.errorText();
    result.fault = why;
  };
  if (const NativeFile::Open opened = file.openFound(job.path, job.identity);
      opened != NativeFile::Open::Opened) {
    fault(openFault(opened, file));
    return;
  }
  if (part.offset != 0 && !file.seek(part.offset)) {
    fault(readFault(file));
    return;
  }
  // No more than the planned size is taken: a file that grows is not read beyond its plan,
  // and is then found changed.
  const std::uint64_t size = part.length;
  std::unique_ptr<std::uint8_t[]> input(new (std::nothrow)
                                            std::uint8_t[std::max<std::uint64_t>(size, 1)]);
  if (!input) {
    result.error = "out of memory";
    return;
  }
  std::uint64_t done = 0;
  while (done < size) {
    const std::int64_t got =
        file.read(input.get() + done,
                  static_cast<std::size_t>(std::min<std::uint64_t>(size - done, readStep)));
    if (got < 0) {
      fault(readFault(file));
      return;
    }
    if (got == 0) {
      break;
    }
    done += static_cast<std::uint64_t>(got);
    bytesRead_[piece].store(done);
  }
  // Each piece looks once it is read, so that the last look of a file comes after its last read.
  if (const std::optional<ReadFault> changed =
          changedSincePlanned(file, done == size, {job.size, job.changed})) {
    fault(*changed);
    return;
  }
  file.close();
  const bool open = !part.last;
  const std::size_t bound =
      libdeflate_deflate_compress_bound(compressor, done) + (open ? openStreamEndRoom : 0);
  result.data.reset(new (std::nothrow) std::uint8_t[bound]);
  if (!result.data) {
    result.error = "out of memory";
    return;
  }
  std::size_t compressed =
      libdeflate_deflate_compress(compressor, input.get(), done, result.data.get(), bound);
  if (compressed == 0 || (open && !openStreamEnd(result.data.get(), compressed))) {
    result.data.reset();
    result.error = "the data could not be compressed";
    return;
  }
  result.compressedSize = compressed;
  result.size = done;
  result.crc = libdeflate_crc32(0, input.get(), done);
}

CompressionPool::State CompressionPool::wait(std::size_t piece, std::chrono::milliseconds timeout,
                                             std::uint64_t& bytesRead) {
  std::unique_lock lock(mutex_);
  if (threads_.empty() && states_[piece] == State::Waiting) {
    // No worker could be started: the piece is compressed here.
    const std::uint64_t charge = chargeOf(piece);
    charged_[piece] = charge;
    held_ += charge;
    next_ = std::max(next_, piece + 1);
    lock.unlock();
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level_);
    run(piece, compressor);
    if (compressor != nullptr) {
      libdeflate_free_compressor(compressor);
    }
    lock.lock();
    finish(piece);
  }
  changed_.wait_for(lock, timeout, [&] { return states_[piece] != State::Waiting; });
  bytesRead = bytesRead_[piece].load();
  return states_[piece];
}

void CompressionPool::release(std::size_t piece) {
  std::lock_guard lock(mutex_);
  released_[piece] = true;
  if (states_[piece] == State::Waiting) {
    return;  // not started, or a worker is on it: finish() lets it go
  }
  results_[piece].data.reset();
  if (charged_[piece] != 0) {
    held_ -= charged_[piece];
    charged_[piece] = 0;
    changed_.notify_all();
  }
}

}  // namespace ostrune::zipengine
