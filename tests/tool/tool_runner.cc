/*
 * Starts programs as child processes and collects what they print and how they end. spawn sets up
 * the pipes and the environment; runProgram then drains both pipes and only afterwards waits for
 * the exit. RunningTool splits the same steps up for a process that stays alive: its standard
 * error gathers in err_ while lines are awaited, signals can be sent, and finish reads the rest
 * and reaps the child. A descriptor or pid of -1 means closed or already reaped. System call
 * failures are thrown as exceptions.
 */
#include "tool_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace qvxtest {
namespace {

// Reads errno, so call it before anything else can overwrite that.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Starts from the test's own environment; a change without a value removes the variable, while an
// empty value keeps it as "NAME=".
std::vector<std::string> environmentWith(const Environment& changes) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  // Keeps a developer's own setting out of the tests. It comes before the changes, so a value that
  // a test asks for survives.
  variables.erase("QVX_INDEX");
  for (const auto& [name, value] : changes) {
    if (value)
      variables[name] = *value;
    else
      variables.erase(name);
  }
  std::vector<std::string> result;
  for (const auto& [name, value] : variables) result.push_back(name + "=" + value);
  return result;
}

// The pointers lead into the given strings, which must stay alive and unchanged until the spawn.
// The null pointer ends the list, as posix_spawn requires.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts program with stdout and stderr on new pipes (either may be skipped:
// -1 then discards it). Returns the pid.
pid_t spawn(const std::string& program, const std::vector<std::string>& args,
            const Environment& environment, int* outFd, int* errFd) {
  int outPipe[2] = {-1, -1};
  int errPipe[2] = {-1, -1};
  // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 below
  // stay open in it.
  if ((outFd != nullptr && pipe2(outPipe, O_CLOEXEC) != 0) ||
      (errFd != nullptr && pipe2(errPipe, O_CLOEXEC) != 0))
    fail("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (outFd != nullptr)
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (errFd != nullptr)
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envp = environmentWith(environment);
  std::vector<char*> argvPointers = pointersTo(argv);
  std::vector<char*> envPointers = pointersTo(envp);
  pid_t pid = -1;
  // The error is the return value; errno is not the place to look, hence the assignment before
  // fail.
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argvPointers.data(),
                                envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write ends, or reading would never reach the end of the pipe.
  if (outFd != nullptr) {
    close(outPipe[1]);
    *outFd = outPipe[0];
  }
  if (errFd != nullptr) {
    close(errPipe[1]);
    *errFd = errPipe[0];
  }
  if (error != 0) {
    errno = error;
    fail("posix_spawn " + program);
  }
  return pid;
}

// A signal is reported as shells do: SIGKILL, number 9, gives 137. The pid is used up afterwards.
int waitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) fail("waitpid");
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Reads one chunk from fd into text; false at the end (and closes fd).
bool readChunk(int& fd, std::string& text) {
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  // An interrupted read adds nothing but is not the end, so the caller just tries again.
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) {
    close(fd);
    fd = -1;
    return false;
  }
  text.append(buffer, static_cast<std::size_t>(n));
  return true;
}

// Reads both pipes to their ends without letting either fill up.
void drain(int outFd, int errFd, std::string& out, std::string& err) {
  while (outFd >= 0 || errFd >= 0) {
    // Reading one pipe to its end first could hang: the child may be blocked writing to the other,
    // full one. poll ignores a negative descriptor, so a finished pipe drops out.
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      fail("poll");
    }
    // Any event counts, since a closed pipe may report only a hang-up without POLLIN, and the read
    // is what notices the end.
    if (outFd >= 0 && fds[0].revents != 0) readChunk(outFd, out);
    if (errFd >= 0 && fds[1].revents != 0) readChunk(errFd, err);
  }
}

}  // namespace

std::string toolPath() { return QVX_TOOL_PATH; }
std::string dataPath(const std::string& name) { return std::string(QVX_DATA_DIR) + "/" + name; }
std::string defaultIndexPath() { return QVX_DEFAULT_INDEX; }

ToolResult runProgram(const std::string& program, const std::vector<std::string>& args,
                      const Environment& environment) {
  int outFd = -1;
  int errFd = -1;
  const pid_t pid = spawn(program, args, environment, &outFd, &errFd);
  ToolResult result;
  // Must precede the wait: a child blocked on a full pipe never exits.
  drain(outFd, errFd, result.out, result.err);
  result.status = waitFor(pid);
  return result;
}

ToolResult runTool(const std::vector<std::string>& args, const Environment& environment) {
  return runProgram(toolPath(), args, environment);
}

RunningTool::RunningTool(const std::vector<std::string>& args) {
  pid_ = spawn(toolPath(), args, {}, nullptr, &errFd_);
}

// Kills and reaps a child that finish has not already collected, so none outlives the test.
RunningTool::~RunningTool() {
  if (errFd_ >= 0) close(errFd_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitFor(pid_);
  }
}

// Looks at complete lines only and blocks until one matches or the stream ends. Each call starts
// again from the first line, so earlier lines can match again.
bool RunningTool::waitForLine(const std::string& text) {
  std::size_t scanned = 0;
  while (errFd_ >= 0) {
    for (std::size_t end; (end = err_.find('\n', scanned)) != std::string::npos; scanned = end + 1)
      if (err_.substr(scanned, end - scanned).find(text) != std::string::npos) return true;
    readChunk(errFd_, err_);
  }
  return false;
}

void RunningTool::signal(int number) {
  // After finish pid_ is -1, which kill would take as nearly every process.
  if (pid_ > 0) kill(pid_, number);
}

// Call it once, after the child is due to end. The result's out stays empty, as standard output
// was discarded.
ToolResult RunningTool::finish() {
  while (errFd_ >= 0) readChunk(errFd_, err_);
  ToolResult result;
  result.status = waitFor(pid_);
  pid_ = -1;
  result.err = err_;
  return result;
}

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Flushing here brings out write errors that the destructor would swallow.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace qvxtest
