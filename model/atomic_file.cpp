// Saving through a temporary file and a rename (see atomic_file.h).
#include "model/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

// Writes all bytes to the descriptor, going on after short writes.
static bool writeAll(int fd, const char *data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

int vlSaveFileAtomically(const char *target, const void *bytes, size_t size) {
  if (!target || (!bytes && size)) return 0;
  std::string temporary = std::string(target) + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return 0;
  bool ok = writeAll(fd, static_cast<const char *>(bytes), size);
  // mkstemp makes the file readable by the owner only; give it the usual
  // permissions of a new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ok = ::fchmod(fd, 0666 & ~mask) == 0 && ok;
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), target) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok ? 1 : 0;
}
