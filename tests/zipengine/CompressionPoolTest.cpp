// The workers that compress a batch, seen from the writer that takes the pieces in order.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "nativefile/NativeFile.h"
#include "zipengine/CompressionPool.h"

namespace ostrune::test {
namespace {

using zipengine::CompressionPool;
using namespace std::chrono_literals;

class CompressionPoolTest : public TempDirTest {
 protected:
  // Jobs for count files of one byte each.
  void makeFiles(int count) {
    for (int i = 0; i < count; ++i) {
      paths_.push_back(writeFile(QStringLiteral("f%1").arg(i), "x").toStdString());
    }
    for (const std::string& path : paths_) {
      found_.push_back(findRegularFile(path));
    }
    for (std::size_t i = 0; i < paths_.size(); ++i) {
      jobs_.push_back({&paths_[i], found_[i].size, &found_[i].identity, found_[i].changed});
    }
  }
  std::vector<CompressionPool::Job> jobs_;

 private:
  std::vector<std::string> paths_;
  std::vector<FoundFile> found_;
};

// A batch of small files, which the workers compress faster than the writer takes them, is not
// held in memory all at once: the workers take no piece further ahead of the first one the
// writer still holds than 64 for each of them, and go on as the writer takes them.
TEST_F(CompressionPoolTest, TheWorkersRunOnlySoFarAheadOfTheWriter) {
  makeFiles(300);
  CompressionPool pool(jobs_, 6, 1, 1u << 20, 1u << 30);
  std::uint64_t read = 0;
  ASSERT_EQ(pool.wait(63, 30s, read), CompressionPool::State::Done);
  // Not started while the writer holds the first piece: the wait ends by its time.
  EXPECT_EQ(pool.wait(64, 1s, read), CompressionPool::State::Waiting);
  for (std::size_t piece = 0; piece < jobs_.size(); ++piece) {
    ASSERT_EQ(pool.wait(piece, 30s, read), CompressionPool::State::Done) << piece;
    EXPECT_EQ(pool.result(piece).size, 1u);
    pool.release(piece);
  }
}

}  // namespace
}  // namespace ostrune::test
