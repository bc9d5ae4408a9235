#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "nativefile/NativeFile.h"
#include "zipengine/ReadCheck.h"

struct libdeflate_compressor;

namespace ostrune::zipengine {

// Compresses files into raw deflate streams on a bounded set of worker threads, in the order the
// archive will take them. A file up to the piece size is one piece, compressed whole; a larger
// one is cut into pieces of that size, compressed side by side, each but the last left open on a
// byte boundary (DeflateJoin.h), so that the writer joins them into the file's one stream. The
// workers run ahead of the archive writer only while the pieces they hold stay within a memory
// budget, and no further ahead of the writer than a number of pieces for each worker; a piece is
// given back with release() once it has been written. Nothing here reports to
// the caller: the writer asks for each piece in turn, and the bytes read so far, from its own
// thread.
class CompressionPool {
 public:
  // A file to compress; its path and identity are the caller's, and live as long as the pool.
  struct Job {
    const std::string* path = nullptr;
    std::uint64_t size = 0;                  // bytes to read: the size the batch was planned with
    const FileIdentity* identity = nullptr;  // the file that was found at path, the one to read
    std::int64_t changed = 0;  // its change time when it was planned (FileState::changed)
  };
  struct Failure {
    std::string error;  // why the piece failed
    // When it failed because the file was not the one planned, or could not be read.
    std::optional<ReadFault> fault;
  };
  // One for each piece of the batch, all held at once: what a piece seldom needs is kept apart.
  struct Result {
    std::unique_ptr<std::uint8_t[]> data;  // the piece's deflate stream
    std::size_t compressedSize = 0;
    std::uint64_t size = 0;            // bytes read and compressed
    std::uint32_t crc = 0;             // CRC-32 of those bytes
    std::unique_ptr<Failure> failure;  // when it failed
    void fail(std::string error, std::optional<ReadFault> fault = std::nullopt) {
      failure = std::make_unique<Failure>(Failure{std::move(error), fault});
    }
  };
  enum class State { Waiting, Done, Failed };

  // level is the deflate level, 1 to 12; threads at least 1; pieceSize at least 1.
  CompressionPool(std::vector<Job> jobs, int level, unsigned threads, std::uint64_t pieceSize,
                  std::uint64_t memoryBudget);
  ~CompressionPool();
  CompressionPool(const CompressionPool&) = delete;
  CompressionPool& operator=(const CompressionPool&) = delete;

  // The pieces of a job are numbered firstPiece(job) to firstPiece(job) + pieceCount(job) - 1;
  // the last one ends the file's stream, the others leave it open. A piece fails with a fault
  // when the file is not as planned once it has been read (its size or change time moved, or
  // it ended before the piece did).
  std::size_t firstPiece(std::size_t job) const { return firstPiece_[job]; }
  std::size_t pieceCount(std::size_t job) const { return firstPiece_[job + 1] - firstPiece_[job]; }

  // Waits at most timeout for a piece to end; bytesRead tells how far it has been read.
  State wait(std::size_t piece, std::chrono::milliseconds timeout, std::uint64_t& bytesRead);
  // The piece's result, once wait() has answered Done or Failed.
  const Result& result(std::size_t piece) const { return results_[piece]; }
  // The piece's data is no longer needed, or never will be: its memory goes back to the budget
  // (a piece released before it was started is never compressed).
  void release(std::size_t piece);
  // Lets the workers end after the piece each is on; called by the destructor too.
  void stop();

  unsigned threadCount() const { return static_cast<unsigned>(threads_.size()); }
  std::size_t totalPieces() const { return pieces_.size(); }

 private:
  struct Piece {
    std::size_t job = 0;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    bool last = true;  // the file's last piece, which ends its stream
  };

  // A worker's room for a piece's bytes and its deflate stream, kept from piece to piece.
  struct Room {
    std::unique_ptr<std::uint8_t[]> input;
    std::size_t inputSize = 0;
    std::unique_ptr<std::uint8_t[]> output;
    std::size_t outputSize = 0;
  };

  void work();
  // Takes the next pieces when the budget allows it: one, and the small pieces that follow it,
  // up to a run that a worker compresses at a go; false when there is none to take now.
  bool takeRun(std::size_t& first, std::size_t& count);
  bool takePiece(std::size_t piece);
  // What a piece holds in memory at most while it is compressed: its bytes and the output.
  std::uint64_t chargeOf(std::size_t piece) const;
  void run(std::size_t piece, libdeflate_compressor* compressor, Room& room);
  // Marks the piece done and its charge as what it holds now; called with the lock held.
  void finish(std::size_t piece);
  // Wakes the waiting workers when the room they wait for has come free; with the lock held.
  void wakeWorkersOnRoom(std::uint64_t heldBefore);

  const std::vector<Job> jobs_;
  const int level_;
  const std::uint64_t memoryBudget_;
  std::vector<Piece> pieces_;
  std::vector<std::size_t> firstPiece_;  // by job, and one past the last piece at the end
  std::vector<Result> results_;
  std::unique_ptr<std::atomic<std::uint64_t>[]> bytesRead_;

  std::mutex mutex_;
  // The workers wait on room in the budget; the writer waits on its piece. Each side is woken
  // only by what it waits for, not by every piece that ends.
  std::condition_variable roomFreed_;
  std::condition_variable pieceEnded_;
  // Written with the lock held, read without it by the writer's wait() once it is Done.
  std::unique_ptr<std::atomic<State>[]> states_;
  // The piece the writer waits for, so that a worker marks it done as soon as it has it.
  std::atomic<std::size_t> waitingFor_;
  std::vector<std::uint64_t> charged_;  // what each piece counts against the budget now
  std::vector<bool> released_;          // given back by the writer, done or not
  std::size_t next_ = 0;
  // The first piece the writer has not released yet, and how far past it the workers may take
  // pieces; whether a worker waits for the writer to come nearer.
  std::size_t writerAt_ = 0;
  std::size_t ahead_ = 0;
  bool farAhead_ = false;
  std::uint64_t held_ = 0;
  bool stopping_ = false;

  std::vector<std::thread> threads_;
};

}  // namespace ostrune::zipengine
