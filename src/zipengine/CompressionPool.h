#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct libdeflate_compressor;

namespace ostrune::zipengine {

// Compresses whole files into raw deflate streams on a bounded set of worker threads, one file
// per task, in the order the archive will take them. The workers run ahead of the archive
// writer only while the files they hold stay within a memory budget; a file is given back with
// release() once it has been written. Nothing here reports to the caller: the writer asks for
// each result in turn, and the bytes read so far, from its own thread.
class CompressionPool {
 public:
  struct Job {
    std::string path;
    std::uint64_t size = 0;  // bytes to read: the size the batch was planned with
  };
  struct Result {
    std::unique_ptr<std::uint8_t[]> data;  // the raw deflate stream
    std::size_t compressedSize = 0;
    std::uint64_t size = 0;  // bytes read and compressed
    std::uint32_t crc = 0;   // CRC-32 of those bytes
    std::string error;       // why the file could not be read, when it failed
  };
  enum class State { Waiting, Done, Failed };

  // level is the deflate level, 1 to 9; threads at least 1.
  CompressionPool(std::vector<Job> jobs, int level, unsigned threads, std::uint64_t memoryBudget);
  ~CompressionPool();
  CompressionPool(const CompressionPool&) = delete;
  CompressionPool& operator=(const CompressionPool&) = delete;

  // Waits at most timeout for a job to end; bytesRead tells how far its file has been read.
  State wait(std::size_t job, std::chrono::milliseconds timeout, std::uint64_t& bytesRead);
  // The job's result, once wait() has answered Done or Failed.
  const Result& result(std::size_t job) const { return results_[job]; }
  // The job's data is no longer needed: its memory goes back to the budget.
  void release(std::size_t job);
  // Lets the workers end after the file each is on; called by the destructor too.
  void stop();

  unsigned threadCount() const { return static_cast<unsigned>(threads_.size()); }

 private:
  void work();
  // Takes the next job when the budget allows it; false when there is none to take now.
  bool takeJob(std::size_t& job);
  void run(std::size_t job, libdeflate_compressor* compressor);

  const std::vector<Job> jobs_;
  const int level_;
  const std::uint64_t memoryBudget_;
  std::vector<Result> results_;
  std::unique_ptr<std::atomic<std::uint64_t>[]> bytesRead_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<State> states_;
  std::vector<bool> charged_;
  std::size_t next_ = 0;
  std::uint64_t held_ = 0;
  bool stopping_ = false;

  std::vector<std::thread> threads_;
};

}  // namespace ostrune::zipengine
