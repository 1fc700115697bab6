/*
 * Runs programs as child processes and measures each from just before its spawn until it has been
 * reaped. TimeCommand does the spawning for the other two: OutputOf lets the child write to a
 * scratch file and reads that back, and MedianTimes collects samples in rounds and reduces them
 * per command. A run that fails throws through either of them, so it ends a whole series.
 */
#include "process_timer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace qvx::bench {
namespace {

std::string Show(const Command& command) {
  std::string text;
  for (const std::string& arg : command.argv) text += (text.empty() ? "" : " ") + arg;
  return text;
}

}  // namespace

ProcessTime TimeCommand(const Command& command, const std::string& outputPath) {
  std::vector<char*> argv;
  for (const std::string& arg : command.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // The extra entries come before the inherited ones, so a lookup that takes the first match, as
  // glibc's getenv does, sees them in place of inherited variables of the same name.
  std::vector<std::string> environment(command.extraEnviron);
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  std::vector<char*> envp;
  // Pointers are taken only now that environment is complete; a later emplace_back could move the
  // strings and leave them dangling.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // Unlike posix_spawnp this does not search PATH, hence the need for a path in argv[0]. The error
  // comes back as the return value, not in errno.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    throw std::runtime_error("cannot start " + Show(command) + ": " + std::strerror(spawned));
  }
  int status = 0;
  struct rusage usage {};
  // wait4 gives the usage of this one child, where getrusage would add up all children so far. A
  // signal may interrupt the wait, which is then simply repeated.
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) throw std::runtime_error("wait4 failed for " + Show(command));
  }
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::ostringstream message;
    message << Show(command) << " failed (status " << status << ")";
    throw std::runtime_error(message.str());
  }
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return {std::chrono::duration<double>(end - start).count(),
          seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

std::string OutputOf(const Command& command, const std::string& scratchPath) {
  TimeCommand(command, scratchPath);
  std::ifstream in(scratchPath);
  std::ostringstream text;
  text << in.rdbuf();
  unlink(scratchPath.c_str());
  return text.str();
}

namespace {

// Takes a copy, so the caller's samples keep their order. An even count averages the middle two:
// 1, 2, 4, 9 gives 3. No samples give 0.
double Median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  if (n == 0) return 0;
  return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

}  // namespace

std::vector<ProcessTime> MedianTimes(const std::vector<Command>& commands, int runs, int warmUp) {
  for (int i = 0; i < warmUp; ++i) {
    for (const Command& command : commands) TimeCommand(command);
  }
  std::vector<std::vector<double>> walls(commands.size()), cpus(commands.size());
  // Two commands A and B run as A, B, A, B. Wall and processor medians are taken separately, so
  // the pair reported for a command may stem from different runs.
  for (int i = 0; i < runs; ++i) {
    for (std::size_t c = 0; c < commands.size(); ++c) {
      const ProcessTime time = TimeCommand(commands[c]);
      walls[c].push_back(time.wall);
      cpus[c].push_back(time.cpu);
    }
  }
  std::vector<ProcessTime> medians;
  for (std::size_t c = 0; c < commands.size(); ++c) {
    medians.push_back({Median(walls[c]), Median(cpus[c])});
  }
  return medians;
}

}  // namespace qvx::bench
