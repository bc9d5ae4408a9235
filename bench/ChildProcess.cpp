/*
 * Runs a program as a child process and takes its cost from the kernel's accounting. measure()
 * chains the steps: startChild() forks, sets the child up and executes it, reapChild() waits and
 * reads the usage, and measure() adds the elapsed time and the output. The output goes through an
 * unlinked temporary file, so a child that writes a lot cannot block on a full pipe. A caller may
 * also use the two halves itself, reaping each pid once.
 */
#include "ChildProcess.h"

#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>

namespace ostrune::bench {

int usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? std::max(1, CPU_COUNT(&set)) : 1;
}

double loadAverage() {
  double load = 0;
  if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(file, "%lf", &load) != 1) {
      load = 0;
    }
    std::fclose(file);
  }
  return load;
}

pid_t startChild(const ChildCommand& child, int output) {
  const pid_t pid = ::fork();
  if (pid != 0) {
    return pid;
  }
  // The processors come from the allowed set, not from 0 upwards: with 2, 3 and 5 allowed and
  // cores = 2, the child is held to 2 and 3. The mask survives the exec.
  if (child.cores > 0) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    cpu_set_t held;
    CPU_ZERO(&held);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < child.cores; ++cpu) {
      if (CPU_ISSET(cpu, &allowed)) {
        CPU_SET(cpu, &held);
        ++taken;
      }
    }
    sched_setaffinity(0, sizeof held, &held);
  }
  for (const auto& [name, value] : child.environment) {
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  ::dup2(output, 1);
  ::dup2(output, 2);
  if (!child.folder.empty() && ::chdir(child.folder.c_str()) != 0) {
    ::_exit(126);
  }
  std::vector<char*> argv;
  for (const std::string& part : child.command) {
    argv.push_back(const_cast<char*>(part.c_str()));
  }
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

Measured reapChild(pid_t child) {
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  Measured result;
  result.status = status;
  result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // Linux gives ru_maxrss in KiB, so 204800 becomes 200.
  result.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return result;
}

Measured measure(const ChildCommand& child) {
  char outputName[] = "/tmp/ostrune-bench-XXXXXX";
  const int output = ::mkstemp(outputName);
  if (output < 0) {
    qFatal("cannot make a temporary file");
  }
  ::unlink(outputName);
  QElapsedTimer clock;
  clock.start();
  const pid_t pid = startChild(child, output);
  Measured result = reapChild(pid);
  result.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  // The child's descriptors share this one's file offset, which now stands at the end of the
  // output, so it must be rewound before reading.
  char buffer[4096];
  ::lseek(output, 0, SEEK_SET);
  for (ssize_t got; (got = ::read(output, buffer, sizeof buffer)) > 0;) {
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(output);
  if (!WIFEXITED(result.status) || WEXITSTATUS(result.status) != 0) {
    qFatal("%s failed: %s", child.command.front().c_str(), result.output.c_str());
  }
  return result;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // An even count gives the upper of the two middle values: 1, 2, 3, 4 gives 3.
  return values[values.size() / 2];
}

}  // namespace ostrune::bench
