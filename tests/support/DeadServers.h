// Print server addresses where nothing answers, for tests of a printing system that
// cannot be reached: a loopback TCP port that refuses or takes connections and never
// serves them, and a socket file that nobody listens on. Loopback and the test's own
// folder only; everything is closed and removed with the object.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

// A loopback TCP port: with `listening`, connections are taken (into the backlog) and
// never served, as by a hung server; without, they are refused.
class LoopbackPort {
 public:
  explicit LoopbackPort(bool listening) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    if (listening) listen(fd_, 8);
  }
  ~LoopbackPort() { close(fd_); }
  LoopbackPort(const LoopbackPort&) = delete;
  LoopbackPort& operator=(const LoopbackPort&) = delete;

  // "127.0.0.1:port", as CUPS_SERVER takes it.
  std::string Server() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_;
  int port_ = 0;
};

// A socket file that nobody listens on any more, as a scheduler that died leaves it:
// connections are refused.
class DeadSocket {
 public:
  explicit DeadSocket(std::filesystem::path path) : path_(std::move(path)) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    close(fd);
  }
  ~DeadSocket() { std::filesystem::remove(path_); }
  DeadSocket(const DeadSocket&) = delete;
  DeadSocket& operator=(const DeadSocket&) = delete;

  std::string Path() const { return path_; }

 private:
  std::filesystem::path path_;
};
