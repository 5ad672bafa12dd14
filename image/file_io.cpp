#include "image/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>

namespace {

// The system's words for the last failed call.
job_error system_error(int error = errno) { return job_error(std::strerror(error)); }

bool write_all(int fd, const uint8_t* data, int64_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(length));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    length -= n;
  }
  return true;
}

std::string folder_of(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// path with every symbolic link followed, into target; the reason when that fails.
step_result link_target(const std::string& path, std::string& target) {
  std::string at = path;
  for (int depth = 0; depth < 40; depth++) {
    struct stat entry;
    if (::lstat(at.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) {
      target = at;
      return {};
    }
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
    if (n < 0) return system_error();
    link.resize(static_cast<size_t>(n));
    at = link.front() == '/' ? link : folder_of(at) + "/" + link;
  }
  return system_error(ELOOP);
}

// Why path cannot be saved to, found through its links; target is where the contents go.
step_result save_target(const std::string& path, std::string& target) {
  if (path.empty()) return job_error("no file name given");
  if (step_result broken = link_target(path, target)) return job_error(path + ": " + broken->what());
  struct stat entry;
  if (::stat(target.c_str(), &entry) == 0 && !S_ISREG(entry.st_mode))
    return job_error(target + " is not a regular file");
  const std::string folder = folder_of(target);
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return job_error("cannot write into " + folder + ": " + std::strerror(errno));
  return {};
}

// Named temporaries of saves under way, removed when SIGINT or SIGTERM ends
// the process. A handler may only touch what is async-signal-safe: fixed
// slots, atomics and unlink.
struct cleanup_slot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 armed
  char path[PATH_MAX];
};
cleanup_slot cleanup_slots[16];

void remove_temporaries_and_die(int signal) {
  for (cleanup_slot& slot : cleanup_slots)
    if (slot.state.load() == 2) ::unlink(slot.path);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void cleanup_install() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int signal : {SIGINT, SIGTERM}) {
      struct sigaction old{};
      ::sigaction(signal, nullptr, &old);
      if (old.sa_handler != SIG_DFL) continue;  // the program handles it itself
      struct sigaction handler{};
      handler.sa_handler = remove_temporaries_and_die;
      sigemptyset(&handler.sa_mask);
      ::sigaction(signal, &handler, nullptr);
    }
  });
}

// A slot that removes path if the process is stopped by a signal; -1 when none is free.
int cleanup_arm(const std::string& path) {
  cleanup_install();
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < static_cast<int>(std::size(cleanup_slots)); i++) {
    int free = 0;
    if (!cleanup_slots[i].state.compare_exchange_strong(free, 1)) continue;
    std::memcpy(cleanup_slots[i].path, path.c_str(), path.size() + 1);
    cleanup_slots[i].state.store(2);
    return i;
  }
  return -1;
}

void cleanup_disarm(int slot) {
  if (slot >= 0) cleanup_slots[slot].state.store(0);
}

// What every temporary of target starts with; the process id after it tells
// whether its save can still be under way.
std::string temporary_prefix(const std::string& target) { return target + ".korvu-"; }

// target + ".korvu-" + process id + "." + six letters, different on every call.
std::string temporary_name(const std::string& target) {
  static std::atomic<uint64_t> calls{0};
  uint64_t mix = (static_cast<uint64_t>(::getpid()) << 32) ^
                 static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (calls.fetch_add(1) * 0x9E3779B97F4A7C15ull);
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = temporary_prefix(target) + std::to_string(::getpid()) + ".";
  for (int i = 0; i < 6; i++, mix /= 62) name += letters[mix % 62];
  return name;
}

// A process killed between naming its contents and renaming them onto target
// leaves the temporary behind; the next save of target removes those whose
// process is gone.
void remove_stale_temporaries(const std::string& target) {
  const std::string prefix = std::filesystem::path(temporary_prefix(target)).filename().string();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_of(target), error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const std::string rest = name.substr(prefix.size());
    const size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string::npos || dot != rest.size() - 7 ||
        rest.find_first_not_of("0123456789") != dot)
      continue;
    const long pid = std::strtol(rest.c_str(), nullptr, 10);
    if (pid > 0 && pid <= INT_MAX && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      ::unlink(entry.path().c_str());
  }
}

// The new contents of target until they take its place.
class pending_file {
 public:
  explicit pending_file(const std::string& target) {
    // O_TMPFILE applies the umask to 0666 as open does, with no process-wide change.
    fd_ = ::open(folder_of(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) return;
    for (int attempt = 0; attempt < 100 && fd_ < 0; attempt++) {
      name_ = temporary_name(target);
      fd_ = ::open(name_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
      name_.clear();
      return;
    }
    slot_ = cleanup_arm(name_);
  }
  ~pending_file() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) ::unlink(name_.c_str());
    cleanup_disarm(slot_);
  }
  pending_file(const pending_file&) = delete;
  pending_file& operator=(const pending_file&) = delete;

  int fd() const { return fd_; }

  // The contents in place of target.
  step_result commit(const std::string& target) {
    if (name_.empty()) {
      // A new target is the contents' first name; an existing one is replaced through a second.
      const std::string self = "/proc/self/fd/" + std::to_string(fd_);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) return close();
      if (errno != EEXIST) return system_error();
      if (step_result failed = link_beside(self, target)) return failed;
    }
    if (step_result failed = close()) return failed;
    if (::rename(name_.c_str(), target.c_str()) != 0) return system_error();
    name_.clear();
    return {};
  }

 private:
  int fd_ = -1;
  std::string name_;  // empty while the contents have no name
  int slot_ = -1;

  step_result close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return system_error();
    return {};
  }
  // Gives the nameless contents a temporary name beside target.
  step_result link_beside(const std::string& self, const std::string& target) {
    for (int attempt = 0; attempt < 100; attempt++) {
      const std::string name = temporary_name(target);
      slot_ = cleanup_arm(name);
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        name_ = name;
        return {};
      }
      const int error = errno;
      cleanup_disarm(slot_);
      slot_ = -1;
      if (error != EEXIST) return system_error(error);
    }
    return system_error(EEXIST);
  }
};

}  // namespace

std::vector<uint8_t> file_load(const std::string& path) {
  std::vector<uint8_t> contents;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return contents;
  uint8_t block[65536];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) contents.insert(contents.end(), block, block + n);
  std::fclose(f);
  return contents;
}

bool file_load_into(uint8_t* buffer, const std::string& path, int64_t length) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  if (length > 0) std::fread(buffer, 1, static_cast<size_t>(length), f);
  std::fclose(f);
  return true;
}

step_result file_save_problem(const std::string& path) {
  std::string target;
  return save_target(path, target);
}

step_result job_output_problem(const std::string& path) {
  std::string target;
  if (!link_target(path, target)) {
    const std::string extension = std::filesystem::path(target).extension().string();
    for (const char* script : {".ad", ".ae", ".af", ".ag"})
      if (extension == script) return job_error(target + ": a job's output never replaces a board script");
    if (extension == ".nut") return job_error(target + ": a job's output never replaces a core script");
  }
  return file_save_problem(path);
}

step_result file_save_parts(const std::string& path, const std::vector<file_part>& parts) {
  std::string target;
  if (step_result problem = save_target(path, target)) return problem;
  pending_file out(target);
  if (out.fd() < 0) return system_error();
  bool written = true;
  for (const file_part& part : parts) written = written && write_all(out.fd(), part.data, part.length);
  struct stat replaced;
  if (::stat(target.c_str(), &replaced) == 0) written = written && ::fchmod(out.fd(), replaced.st_mode & 07777) == 0;
  written = written && ::fsync(out.fd()) == 0;
  if (!written) return system_error();
  if (step_result failed = out.commit(target)) return failed;
  remove_stale_temporaries(target);
  return {};
}

step_result file_save(const uint8_t* data, const std::string& path, int64_t length) {
  return file_save_parts(path, {{data, length}});
}
