// Writes src/formats/CaseFoldingTable.h, the table of Unicode's simple case folding, from the
// Unicode data file CaseFolding.txt (Debian's unicode-data package installs it as
// /usr/share/unicode/CaseFolding.txt):
//
//   ostrune-casefolding /usr/share/unicode/CaseFolding.txt src/formats/CaseFoldingTable.h
//
// The simple folding is the mappings of status C (common) and S (simple); F (full, one letter to
// several) and T (the Turkic dotted and dotless i) are not part of it. The mappings are written
// as runs: code points at a fixed distance from one another (1, or 2 where capitals and small
// letters alternate) that all move by the same amount.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Mapping {
  std::uint32_t from;
  std::uint32_t to;
};

struct Run {
  std::uint32_t first;
  std::uint32_t count;
  std::uint32_t stride;
  std::int64_t delta;
};

std::string trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) {
    return {};
  }
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// Mappings in the order of the file, which lists them by code point; the version from its first
// line ("# CaseFolding-15.0.0.txt").
bool readMappings(std::istream& in, std::vector<Mapping>& mappings, std::string& version) {
  std::string line;
  while (std::getline(in, line)) {
    if (version.empty() && line.rfind("# CaseFolding-", 0) == 0) {
      version = line.substr(2);
    }
    const std::string data = line.substr(0, line.find('#'));
    std::vector<std::string> fields;
    std::stringstream split(data);
    for (std::string field; std::getline(split, field, ';');) {
      fields.push_back(trimmed(field));
    }
    if (fields.size() < 3 || (fields[1] != "C" && fields[1] != "S")) {
      continue;
    }
    Mapping mapping{};
    try {
      mapping.from = static_cast<std::uint32_t>(std::stoul(fields[0], nullptr, 16));
      mapping.to = static_cast<std::uint32_t>(std::stoul(fields[2], nullptr, 16));
    } catch (const std::exception&) {
      std::cerr << "not a mapping: " << line << '\n';
      return false;
    }
    if (!mappings.empty() && mapping.from <= mappings.back().from) {
      std::cerr << "out of order: " << line << '\n';
      return false;
    }
    mappings.push_back(mapping);
  }
  return !mappings.empty() && !version.empty();
}

std::vector<Run> runsOf(const std::vector<Mapping>& mappings) {
  std::vector<Run> runs;
  for (std::size_t i = 0; i < mappings.size();) {
    Run run{
        mappings[i].from, 1, 1,
        static_cast<std::int64_t>(mappings[i].to) - static_cast<std::int64_t>(mappings[i].from)};
    std::size_t next = i + 1;
    if (next < mappings.size()) {
      const std::uint32_t gap = mappings[next].from - mappings[i].from;
      const std::int64_t delta = static_cast<std::int64_t>(mappings[next].to) - mappings[next].from;
      if ((gap == 1 || gap == 2) && delta == run.delta) {
        run.stride = gap;
        while (next < mappings.size() &&
               mappings[next].from == run.first + run.count * run.stride &&
               static_cast<std::int64_t>(mappings[next].to) - mappings[next].from == run.delta &&
               run.count < 0xFFFF) {
          ++run.count;
          ++next;
        }
      }
    }
    runs.push_back(run);
    i = next;
  }
  return runs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " CaseFolding.txt OUTPUT.h\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << " (the Debian package unicode-data installs it)\n";
    return 1;
  }
  std::vector<Mapping> mappings;
  std::string version;
  if (!readMappings(in, mappings, version)) {
    std::cerr << argv[1] << " holds no case folding\n";
    return 1;
  }
  const std::vector<Run> runs = runsOf(mappings);

  std::ofstream out(argv[2], std::ios::binary);
  out << "// Unicode's simple case folding (the mappings of status C and S), from " << version
      << ".\n"
         "// Written by tools/CaseFoldingTable.cpp; do not edit.\n"
         "#pragma once\n"
         "\n"
         "#include <cstdint>\n"
         "\n"
         "namespace ostrune::formats::casefolding {\n"
         "\n"
         "// The code points first, first + stride, ... (count of them) fold to themselves plus "
         "delta.\n"
         "struct Run {\n"
         "  char32_t first;\n"
         "  std::uint16_t count;\n"
         "  std::uint8_t stride;\n"
         "  std::int32_t delta;\n"
         "};\n"
         "\n"
         "// "
      << mappings.size() << " mappings in " << runs.size()
      << " runs, in the order of their first code points, one a line.\n"
         "// clang-format off\n"
         "inline constexpr Run kRuns[] = {\n";
  for (const Run& run : runs) {
    char line[80];
    std::snprintf(line, sizeof line, "    {0x%04X, %u, %u, %lld},\n", run.first, run.count,
                  run.stride, static_cast<long long>(run.delta));
    out << line;
  }
  out << "};\n"
         "// clang-format on\n"
         "\n"
         "}  // namespace ostrune::formats::casefolding\n";
  out.close();
  if (!out) {
    std::cerr << "cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
