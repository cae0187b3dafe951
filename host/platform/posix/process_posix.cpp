#include "platform/process.hpp"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_system.hpp"

extern char **environ;

namespace quillfern::platform {

namespace {

// Absolute search-path folders only: an empty or relative entry would mean
// the current folder.
std::string find_program(const std::string &name) {
  const char *env = std::getenv("PATH");
  std::string path = env ? env : "/bin:/usr/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos)
      end = path.size();
    std::string dir = path.substr(start, end - start);
    start = end + 1;
    if (dir.empty() || dir[0] != '/')
      continue;
    std::string full = dir + "/" + name;
    struct stat st {};
    if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      return full;
  }
  return {};
}

} // namespace

std::uint32_t process_id() { return static_cast<std::uint32_t>(::getpid()); }

bool process_alive(std::uint32_t pid) {
  if (pid == 0 || pid > static_cast<std::uint32_t>(INT_MAX))
    return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::vector<program_spec> terminal_candidates() {
  return {{"x-terminal-emulator", {}, 0, false}, {"xterm", {}, 0, false}};
}

started_process start_process(const program_spec &spec,
                              const std::string &working_folder) {
  started_process out;
  std::string full = find_program(spec.program);
  if (full.empty()) {
    out.status = start_status::not_found;
    return out;
  }
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(spec.program.c_str()));
  for (const std::string &a : spec.args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());
  // Its own session: the terminal outlives this program and its signals.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int err =
      ::posix_spawn(&pid, full.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    out.error = os_error_text(err);
    return out;
  }
  out.status = start_status::started;
  out.handle = pid;
  return out;
}

void wait_for_process(std::intptr_t handle) {
  int status = 0;
  while (::waitpid(static_cast<pid_t>(handle), &status, 0) < 0 &&
         errno == EINTR) {
  }
}

} // namespace quillfern::platform
