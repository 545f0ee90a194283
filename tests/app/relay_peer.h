// The interface tests' collaboration relay (tests/app/relay_server.py, a
// python3 process on a free loopback port) and a plain socket that plays
// another participant, or a broken or hostile peer, through it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/shell/relay.h"

namespace apptest {

// The relay process and the test's own participant socket.
class Relay {
 public:
  bool Start() {
    char name[] = "/tmp/kv_relay_logXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return false;
    close(fd);
    log_ = name;
    int out[2];
    if (pipe(out) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      execlp("python3", "python3", KV_RELAY_SCRIPT, log_.c_str(), static_cast<char *>(nullptr));
      _exit(127);
    }
    close(out[1]);
    FILE *reader = fdopen(out[0], "r");
    if (!reader) return false;
    port_ = 0;
    if (fscanf(reader, "%d", &port_) != 1) port_ = 0;
    fclose(reader);
    return port_ > 0;
  }
  void Stop() {
    if (peer_ >= 0) close(peer_);
    peer_ = -1;
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  ~Relay() {
    Stop();
    if (!log_.empty()) std::remove(log_.c_str());
  }
  int port() const { return port_; }
  // The frames the relay has read, one "<tag> <hex>" a line.
  std::string Log() const {
    std::ifstream in(log_);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  bool ConnectPeer() {
    peer_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return peer_ >= 0 && connect(peer_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
  }
  // A well-formed frame, as another client would send it.
  bool SendCommand(const std::string &command) { return Write(kvEncodeFrame(kvRelayCommand, command)); }
  // The greeting another client sends when it connects.
  bool SendHello(const std::string &name) { return Write(kvEncodeFrame(kvRelayHello, name)); }
  // What the relay has sent this participant so far (waiting at most
  // `wait` meanwhile, which runs the application's events).
  std::string Received(const std::function<void()> &wait) {
    std::string all;
    for (int idle = 0; peer_ >= 0 && idle < 20;) {
      char buffer[4096];
      const ssize_t n = recv(peer_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        all.append(buffer, static_cast<size_t>(n));
      } else {
        wait();
        idle++;
      }
    }
    return all;
  }
  // Bytes the relay forwards verbatim to the other clients.
  bool SendRaw(const std::string &bytes) { return Write(Raw(bytes)); }
  // The same for more bytes than the sockets hold at once: `wait` runs
  // whenever the relay cannot take more yet, so that the application, on the
  // test's own thread, reads meanwhile. False when nothing moves for a
  // thousand waits.
  bool SendRawWaiting(const std::string &bytes, const std::function<void()> &wait) {
    const std::string frame = Raw(bytes);
    size_t sent = 0;
    for (int idle = 0; peer_ >= 0 && sent < frame.size() && idle < 1000;) {
      const ssize_t n = send(peer_, frame.data() + sent, frame.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<size_t>(n);
        idle = 0;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        wait();
        idle++;
      } else {
        return false;
      }
    }
    return sent == frame.size();
  }

 private:
  // Tag 255, the byte count and the bytes: forwarded verbatim.
  static std::string Raw(const std::string &bytes) {
    std::string frame(1, '\xff');
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; i++) frame += static_cast<char>((n >> (8 * i)) & 0xff);
    return frame + bytes;
  }
  bool Write(const std::string &bytes) {
    return peer_ >= 0 && send(peer_, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
  }
  std::string log_;
  pid_t pid_ = -1;
  int port_ = 0;
  int peer_ = -1;
};

}  // namespace apptest
