#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace ostrune::bench {

// The console report, followed by a summary: for every case that ran both "<case>/ours" and
// "<case>/bare", the two wall times (the fastest repetition's, with --benchmark_repetitions)
// and their ratio; for the cases "<series>.<n>", how the time
// grows with n against what n log n growth would give.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

  // Whether a benchmark stopped with an error (an answer that differs from its yardstick's).
  bool failed() const { return failed_; }

 private:
  std::map<std::string, double> seconds_;  // by the registered name, per iteration
  bool failed_ = false;
};

}  // namespace ostrune::bench
