// process_timer.h: the cost of a whole process, as a user running one lookup
// from a shell pays it (exec, dynamic loading, opening the data, the answer).
#ifndef QVX_BENCH_PROCESS_TIMER_H
#define QVX_BENCH_PROCESS_TIMER_H

#include <string>
#include <vector>

namespace qvx::bench {

struct Command {
  std::vector<std::string> argv;          // argv[0] is the program's path
  std::vector<std::string> extraEnviron;  // "NAME=value", added to this process's environment
};

// The cost of one run in seconds: wall time, and the processor time (user and
// system) that the process used.
struct ProcessTime {
  double wall = 0;
  double cpu = 0;
};

// Runs command once with its standard output sent to outputPath and its
// standard error discarded. Throws std::runtime_error when it cannot be
// started or does not exit with status 0.
ProcessTime TimeCommand(const Command& command, const std::string& outputPath = "/dev/null");

// Runs command once and returns what it wrote to standard output.
std::string OutputOf(const Command& command, const std::string& scratchPath);

// Runs each command warmUp times untimed, then runs times, the commands taking
// turns so that a change in the machine's load hits both alike. Returns the
// median wall time and the median processor time of each command.
std::vector<ProcessTime> MedianTimes(const std::vector<Command>& commands, int runs,
                                     int warmUp = 3);

}  // namespace qvx::bench

#endif  // QVX_BENCH_PROCESS_TIMER_H
