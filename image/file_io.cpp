#include "image/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Closes a descriptor when it goes out of scope.
struct fd_owner {
  int fd;
  ~fd_owner() {
    if (fd >= 0) ::close(fd);
  }
};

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

int file_load_into(uint8_t* buffer, const std::string& path, int64_t length) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 1;
  if (length > 0) std::fread(buffer, 1, static_cast<size_t>(length), f);
  std::fclose(f);
  return 0;
}

std::string file_save_parts(const std::string& path, const std::vector<file_part>& parts) {
  std::string temporary = path + ".XXXXXX";
  fd_owner out{::mkstemp(temporary.data())};
  if (out.fd < 0) return std::strerror(errno);
  bool written = true;
  for (const file_part& part : parts) written = written && write_all(out.fd, part.data, part.length);
  // Keep the usual permissions of a new file rather than mkstemp's 0600.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  written = written && ::fchmod(out.fd, 0666 & ~mask) == 0 && ::fsync(out.fd) == 0;
  const int saved_errno = errno;
  const int fd = out.fd;
  out.fd = -1;
  written = (::close(fd) == 0) && written;
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(written ? errno : saved_errno);
    ::unlink(temporary.c_str());
    return reason;
  }
  return {};
}

std::string file_save(const uint8_t* data, const std::string& path, int64_t length) {
  return file_save_parts(path, {{data, length}});
}
