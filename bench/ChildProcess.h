#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace ostrune::bench {

// The processors this process may run on.
int usableCores();
// The machine's load average over the last minute.
double loadAverage();

// A program to run as a process of its own: in folder, with these variables added to the
// environment; cores other than 0 hold it to the first that many processors this process may
// use.
struct ChildCommand {
  std::vector<std::string> command;
  std::string folder;
  int cores = 0;
  std::map<std::string, std::string> environment;
};

// What a finished process cost, by the system's own accounting.
struct Measured {
  double seconds = 0;     // from its start to its end, as seen from here
  double cpuSeconds = 0;  // user and system time
  double peakMb = 0;      // its peak resident memory
  int status = 0;         // as waitpid gives it
  std::string output;     // what it wrote on standard output and error
};

// Starts the program with its standard output and error going to output (a file descriptor).
pid_t startChild(const ChildCommand& child, int output);
// Waits for the process to end and gives what it cost (seconds stay 0 here: the caller times).
Measured reapChild(pid_t child);

// Runs the program to its end and measures it; stops the benchmark when the program fails.
Measured measure(const ChildCommand& child);

// The median of values (not empty).
double median(std::vector<double> values);

}  // namespace ostrune::bench
