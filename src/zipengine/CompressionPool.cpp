#include "zipengine/CompressionPool.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

#include "nativefile/NativeFile.h"
#include "zipengine/DeflateJoin.h"

namespace ostrune::zipengine {

namespace {

// Files are read in steps of this size, so that the writer can report the bytes read so far.
constexpr std::size_t readStep = 1u << 20;

// A worker takes the small pieces that follow the one it takes with it, as long as the run
// stays within these: a small file is compressed in microseconds, and taking and ending each
// one under the lock that every worker and the writer share would keep them waiting on it.
constexpr std::size_t runPieces = 16;
constexpr std::uint64_t runBytes = 256u << 10;

constexpr std::size_t noPiece = std::size_t(-1);

// How many pieces each worker may run ahead of the writer: a batch of small files, which the
// workers compress faster than the writer takes them, is not held in memory all at once, while
// the workers still find a run to take whenever the writer has taken one.
constexpr std::size_t aheadPerWorker = 64;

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
  states_.reset(new std::atomic<State>[pieces_.size()]);
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    states_[i].store(State::Waiting, std::memory_order_relaxed);
  }
  waitingFor_.store(noPiece);
  charged_.assign(pieces_.size(), 0);
  released_.assign(pieces_.size(), false);
  bytesRead_.reset(new std::atomic<std::uint64_t>[pieces_.size()]);
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    bytesRead_[i].store(0);
  }
  const std::size_t wanted = std::min<std::size_t>(std::max(threads, 1u), pieces_.size());
  ahead_ = std::max<std::size_t>(wanted, 1) * aheadPerWorker;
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
  roomFreed_.notify_all();
  pieceEnded_.notify_all();
}

std::uint64_t CompressionPool::chargeOf(std::size_t piece) const {
  // The bytes read, and an output buffer a little larger than them.
  const std::uint64_t length = pieces_[piece].length;
  return 2 * length + length / 64 + 1024;
}

bool CompressionPool::takePiece(std::size_t piece) {
  const std::uint64_t charge = chargeOf(piece);
  // Pieces start in order, so the one the writer needs next is never held up behind later ones.
  if (held_ != 0 && held_ + charge > memoryBudget_) {
    return false;
  }
  held_ += charge;
  charged_[piece] = charge;
  return true;
}

bool CompressionPool::takeRun(std::size_t& first, std::size_t& count) {
  while (next_ < pieces_.size() && released_[next_]) {
    ++next_;  // no longer wanted
  }
  if (next_ >= pieces_.size()) {
    return false;
  }
  if (next_ >= writerAt_ + ahead_) {
    farAhead_ = true;
    return false;
  }
  if (!takePiece(next_)) {
    return false;
  }
  first = next_++;
  count = 1;
  std::uint64_t bytes = pieces_[first].length;
  while (count < runPieces && next_ < pieces_.size() && next_ < writerAt_ + ahead_ &&
         !released_[next_] && bytes + pieces_[next_].length <= runBytes && takePiece(next_)) {
    bytes += pieces_[next_].length;
    ++next_;
    ++count;
  }
  return true;
}

void CompressionPool::finish(std::size_t piece) {
  states_[piece].store(!results_[piece].failure ? State::Done : State::Failed,
                       std::memory_order_release);
  // What stays held until the writer releases the piece: its compressed bytes, or nothing when
  // it was released while it was being compressed.
  if (released_[piece]) {
    results_[piece].data.reset();
  }
  const std::uint64_t now = released_[piece] ? 0 : results_[piece].compressedSize;
  if (charged_[piece] > now) {
    const std::uint64_t heldBefore = held_;
    held_ -= charged_[piece] - now;
    charged_[piece] = now;
    wakeWorkersOnRoom(heldBefore);
  }
  if (waitingFor_.load() == piece) {
    pieceEnded_.notify_all();
  }
}

void CompressionPool::wakeWorkersOnRoom(std::uint64_t heldBefore) {
  // The workers are woken when half the budget has come free, all at once, not at every piece
  // the writer takes: each wake-up asks the system, and a small file is taken in microseconds.
  if (heldBefore > memoryBudget_ / 2 && held_ <= memoryBudget_ / 2) {
    roomFreed_.notify_all();
  }
}

void CompressionPool::work() {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(level_);
  Room room;
  std::unique_lock lock(mutex_);
  while (!stopping_ && next_ < pieces_.size()) {
    std::size_t first = 0;
    std::size_t count = 0;
    if (!takeRun(first, count)) {
      roomFreed_.wait(lock);
      continue;
    }
    lock.unlock();
    // The pieces of the run are marked done together at its end: a writer that waits for one
    // of them is woken once for the run, not once for each small file.
    for (std::size_t piece = first; piece < first + count; ++piece) {
      run(piece, compressor, room);
    }
    lock.lock();
    for (std::size_t piece = first; piece < first + count; ++piece) {
      finish(piece);
    }
  }
  lock.unlock();
  if (compressor != nullptr) {
    libdeflate_free_compressor(compressor);
  }
}

void CompressionPool::run(std::size_t piece, libdeflate_compressor* compressor, Room& room) {
  Result& result = results_[piece];
  const Piece& part = pieces_[piece];
  if (compressor == nullptr) {
    result.fail("out of memory");
    return;
  }
  const Job& job = jobs_[part.job];
  NativeFile file;
  const auto fault = [&](ReadFault why) {
    result.fail(file.errorText().empty() ? "it changed while it was read" : file.errorText(), why);
  };
  if (const NativeFile::Open opened = file.openFound(*job.path, *job.identity);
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
  // The worker's room grows to the largest piece it meets and serves every piece after it.
  if (room.inputSize < size || !room.input) {
    room.input.reset(new (std::nothrow) std::uint8_t[std::max<std::uint64_t>(size, 1)]);
    room.inputSize = room.input ? static_cast<std::size_t>(size) : 0;
  }
  std::uint8_t* const input = room.input.get();
  if (input == nullptr) {
    result.fail("out of memory");
    return;
  }
  std::uint64_t done = 0;
  while (done < size) {
    const std::int64_t got = file.read(
        input + done, static_cast<std::size_t>(std::min<std::uint64_t>(size - done, readStep)));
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
  if (room.outputSize < bound || !room.output) {
    room.output.reset(new (std::nothrow) std::uint8_t[bound]);
    room.outputSize = room.output ? bound : 0;
  }
  std::uint8_t* const output = room.output.get();
  if (output == nullptr) {
    result.fail("out of memory");
    return;
  }
  std::size_t compressed = libdeflate_deflate_compress(compressor, input, done, output, bound);
  if (compressed == 0 || (open && !openStreamEnd(output, compressed))) {
    result.fail("the data could not be compressed");
    return;
  }
  // The stream is kept at its own size until the writer has taken it, not at the bound's.
  result.data.reset(new (std::nothrow) std::uint8_t[std::max<std::size_t>(compressed, 1)]);
  if (!result.data) {
    result.fail("out of memory");
    return;
  }
  std::memcpy(result.data.get(), output, compressed);
  result.compressedSize = compressed;
  result.size = done;
  result.crc = libdeflate_crc32(0, input, done);
}

CompressionPool::State CompressionPool::wait(std::size_t piece, std::chrono::milliseconds timeout,
                                             std::uint64_t& bytesRead) {
  if (const State state = states_[piece].load(std::memory_order_acquire); state != State::Waiting) {
    bytesRead = bytesRead_[piece].load();
    return state;
  }
  std::unique_lock lock(mutex_);
  if (threads_.empty() && states_[piece].load() == State::Waiting) {
    // No worker could be started: the piece is compressed here.
    const std::uint64_t charge = chargeOf(piece);
    charged_[piece] = charge;
    held_ += charge;
    next_ = std::max(next_, piece + 1);
    lock.unlock();
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level_);
    Room room;
    run(piece, compressor, room);
    if (compressor != nullptr) {
      libdeflate_free_compressor(compressor);
    }
    lock.lock();
    finish(piece);
  }
  waitingFor_.store(piece);
  pieceEnded_.wait_for(lock, timeout, [&] { return states_[piece].load() != State::Waiting; });
  waitingFor_.store(noPiece);
  bytesRead = bytesRead_[piece].load();
  return states_[piece].load();
}

void CompressionPool::release(std::size_t piece) {
  std::lock_guard lock(mutex_);
  if (released_[piece]) {
    return;
  }
  released_[piece] = true;
  const std::uint64_t heldBefore = held_;
  if (states_[piece].load() != State::Waiting) {
    // Done or failed: its memory goes back now. A piece not started, or one a worker is on, is
    // let go by finish().
    results_[piece].data.reset();
    held_ -= charged_[piece];
    charged_[piece] = 0;
  }
  while (writerAt_ < pieces_.size() && released_[writerAt_]) {
    ++writerAt_;
  }
  // Workers that ran as far ahead as they may are woken once the writer has taken half of it,
  // all at once, as for room in the budget.
  if (farAhead_ && next_ <= writerAt_ + ahead_ / 2) {
    farAhead_ = false;
    roomFreed_.notify_all();
  }
  wakeWorkersOnRoom(heldBefore);
}

}  // namespace ostrune::zipengine
