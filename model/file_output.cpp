// Files of the model's writers and readers. See model/file_output.h.
#include "model/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

bool vlBytePath(const wchar_t *path, char (&out)[vlPathSize]) {
  if (!path) return false;
  const size_t n = std::wcstombs(nullptr, path, 0);
  if (n == static_cast<size_t>(-1) || n == 0 || n >= vlPathSize) return false;
  std::wcstombs(out, path, vlPathSize);
  out[n] = 0;
  return true;
}

// Writes all bytes to the descriptor, going on after short writes.
static bool writeAll(int fd, const unsigned char *data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool vlSaveBytes(const wchar_t *path, const unsigned char *data, size_t size) {
  char target[vlPathSize];
  if (!vlBytePath(path, target)) return false;
  std::string temporary = std::string(target) + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  bool ok = writeAll(fd, data, size);
  // mkstemp makes the file readable by the owner only; give it the usual
  // permissions of a new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ok = ::fchmod(fd, 0666 & ~mask) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), target) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

bool vlLoadBytes(const wchar_t *path, std::string *bytes) {
  char source[vlPathSize];
  if (!vlBytePath(path, source)) return false;
  FILE *file = std::fopen(source, "rb");
  if (!file) return false;
  bytes->clear();
  char buffer[65536];
  size_t n;
  bool ok = true;
  try {
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->append(buffer, n);
  } catch (...) {
    ok = false;
  }
  ok = !std::ferror(file) && ok;
  std::fclose(file);
  return ok;
}
