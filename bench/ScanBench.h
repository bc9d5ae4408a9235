#pragma once

namespace ostrune::bench {

struct CorpusScale;

// Registers the scan, growth and refill benchmarks for corpora of that scale.
void registerScanBenchmarks(const CorpusScale& scale);

}  // namespace ostrune::bench
