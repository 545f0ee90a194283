// Files of the model's writers and readers. See model/file_output.h.
#include "model/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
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

// The file a save replaces: the target, or what a symbolic link names (the
// link stays a link and the file it names gets the new bytes). Empty when a
// link cannot be followed.
static std::string resolvedTarget(const char *target) {
  struct stat link;
  if (::lstat(target, &link) != 0 || !S_ISLNK(link.st_mode)) return target;
  if (char *real = ::realpath(target, nullptr)) {
    std::string resolved = real;
    std::free(real);
    return resolved;
  }
  // A link to a file not made yet: its text, read from the link's folder.
  std::string text(PATH_MAX, '\0');
  const ssize_t n = ::readlink(target, text.data(), text.size());
  if (n <= 0 || static_cast<size_t>(n) >= text.size()) return "";
  text.resize(static_cast<size_t>(n));
  if (text[0] == '/') return text;
  const std::string from = target;
  const size_t slash = from.rfind('/');
  return slash == std::string::npos ? text : from.substr(0, slash + 1) + text;
}

std::string vlTemporarySavePath(const std::string &target) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  uint64_t h = 1469598103934665603ull;  // FNV-1a of the name
  for (size_t i = slash == std::string::npos ? 0 : slash + 1; i < target.size(); i++) {
    h ^= static_cast<unsigned char>(target[i]);
    h *= 1099511628211ull;
  }
  char name[32];
  std::snprintf(name, sizeof name, ".%016llx.vlf-save", static_cast<unsigned long long>(h));
  return folder + name;
}

bool vlSaveBytesTo(const char *path, const unsigned char *data, size_t size) {
  const std::string target = resolvedTarget(path);
  if (target.empty()) return false;
  struct stat old;
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  // A file marked read-only for everyone is refused even where privileges
  // would let the save through.
  if (replacing && (!S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0 ||
                    (old.st_mode & 0222) == 0))
    return false;
  const std::string temporary = vlTemporarySavePath(target);
  ::unlink(temporary.c_str());  // left by a save that did not finish
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = writeAll(fd, data, size);
  mode_t mode;
  if (replacing) {
    mode = old.st_mode & 07777;
    // Only the owner or root can give the file back its owner; a group the
    // saver belongs to can still be kept.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  } else {
    // The process's mask is read once: reading it means setting it for an
    // instant, and a file another thread creates in that instant (the flow
    // simulation writes its results from a worker) would be made with none.
    static const mode_t mask = [] {
      const mode_t m = ::umask(0);
      ::umask(m);
      return m;
    }();
    mode = 0666 & ~mask;
  }
  ok = ::fchmod(fd, mode) == 0 && ok;
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

bool vlSaveBytes(const wchar_t *path, const unsigned char *data, size_t size) {
  char target[vlPathSize];
  return vlBytePath(path, target) && vlSaveBytesTo(target, data, size);
}

bool vlLoadBytes(const wchar_t *path, std::string *bytes) {
  char source[vlPathSize];
  return vlBytePath(path, source) && vlLoadBytesFrom(source, bytes);
}

bool vlLoadBytesFrom(const char *source, std::string *bytes) {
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
