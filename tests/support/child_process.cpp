/*
 * Runs code or a program in a forked child and gathers its output and its end. Spawn connects the
 * child's standard output and error to two pipes, Wait drains both and then reaps the child, and
 * the two public functions differ only in the body they hand to Spawn.
 */
#include "tests/support/child_process.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Reads both pipes to their end without letting either fill up.
void Drain(int outFd, int errFd, ChildResult& result) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // poll skips an entry with a negative descriptor, so a finished pipe stays in its slot. A
      // hang-up also sets revents, and the read below then returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

ChildResult Wait(pid_t pid, int outFd, int errFd) {
  ChildResult result;
  // Draining comes before waitpid: a child blocked on a full pipe would never exit.
  Drain(outFd, errFd, result);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

pid_t Spawn(int& outFd, int& errFd, const std::function<void()>& inChild) {
  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) std::abort();
  // Text still buffered at the fork would be copied into the child and come out in its pipe too.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(outPipe[1]);
    close(errPipe[0]);
    close(errPipe[1]);
    inChild();
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit skips the exit handlers and static destructors inherited from the parent.
    _exit(0);
  }
  // While the parent held a write end, its reads would never reach end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  outFd = outPipe[0];
  errFd = errPipe[0];
  return pid;
}

}  // namespace

ChildResult RunInChild(const std::function<void()>& body) {
  int outFd = -1;
  int errFd = -1;
  const pid_t pid = Spawn(outFd, errFd, body);
  return Wait(pid, outFd, errFd);
}

ChildResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingDirectory) {
  int outFd = -1;
  int errFd = -1;
  const pid_t pid = Spawn(outFd, errFd, [&] {
    if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails; on success the program's own exit code is reported.
    _exit(127);
  });
  return Wait(pid, outFd, errFd);
}
