#include "tests/harness/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace kw {

ChildProcess StartChild(const ChildLaunch& launch) {
  int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
  for (auto& ends : pipes) {
    if (::pipe2(ends, O_CLOEXEC) == 0) continue;
    for (auto& made : pipes)
      for (int fd : made)
        if (fd >= 0) ::close(fd);
    throw std::runtime_error("pipe");
  }
  int(&to_child)[2] = pipes[0];
  int(&from_child)[2] = pipes[1];
  int(&error_pipe)[2] = pipes[2];
  // Built before the fork: the child only calls what is safe there.
  const std::string::size_type slash = launch.program.rfind('/');
  const std::string name =
      slash == std::string::npos ? launch.program : launch.program.substr(slash + 1);
  std::vector<char*> argv{const_cast<char*>(name.c_str())};
  for (const std::string& arg : launch.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : launch.environment)
    envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) {
    for (auto& ends : pipes) ::close(ends[0]), ::close(ends[1]);
    throw std::runtime_error("fork");
  }
  if (pid == 0) {
    ::dup2(to_child[0], 0);
    ::dup2(from_child[1], 1);
    ::dup2(error_pipe[1], 2);
    // Only the three: a descriptor limit then means the same under ctest,
    // which hands its tests descriptors of its own.
    ::close_range(3, ~0U, 0);
    // Into its directory first, so a child that gives up its user (in_child)
    // still starts where it was meant to.
    if (!launch.directory.empty() && ::chdir(launch.directory.c_str()) != 0) ::_exit(127);
    if (launch.in_child) launch.in_child();
    ::execve(launch.program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  ::close(error_pipe[1]);
  return {pid, to_child[1], from_child[0], error_pipe[0]};
}

ChildEnd FinishChild(const ChildProcess& child, std::chrono::milliseconds limit) {
  ChildEnd end;
  pollfd ends[2] = {{child.output, POLLIN, 0}, {child.errors, POLLIN, 0}};
  std::string* into[2] = {&end.output, &end.errors};
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (ends[0].fd >= 0 || ends[1].fd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (::poll(ends, 2, static_cast<int>(left.count())) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (ends[i].fd < 0 || ends[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(ends[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<size_t>(n));
      } else {
        ::close(ends[i].fd);
        ends[i].fd = -1;
      }
    }
  }
  const bool ran_too_long = ends[0].fd >= 0 || ends[1].fd >= 0;
  for (const pollfd& open : ends)
    if (open.fd >= 0) ::close(open.fd);
  ::close(child.input);
  // Its output ends as it exits; a child past its time is cut off.
  if (ran_too_long) ::kill(child.pid, SIGKILL);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  end.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return end;
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings) {
  std::vector<std::string> environment = settings;
  for (char** variable = environ; *variable; ++variable) {
    const std::string_view text(*variable);
    const std::string_view name = text.substr(0, text.find('='));
    const bool replaced = std::any_of(settings.begin(), settings.end(), [&](const std::string& s) {
      return std::string_view(s).substr(0, s.find('=')) == name;
    });
    if (!replaced) environment.emplace_back(text);
  }
  return environment;
}

}  // namespace kw
