// A thread of its own that compresses one batch of pieces at a time while the caller
// goes on: the writer hands over finished pages' drawings and lays out the next pages
// meanwhile. One thread serves the worker's whole life (started on first use), not one
// per batch. On a machine with a single processor the batch is compressed at once, in
// Start.
//
// Order of calls: Start, then Result before the next Start. Result hands back, piece by
// piece in the order given, what Deflate (Deflate.h) would have, or throws what it
// would have thrown.
#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DeflateWorker {
 public:
  DeflateWorker();
  // Waits for the piece in hand, if any, and ends the thread.
  ~DeflateWorker();
  DeflateWorker(const DeflateWorker&) = delete;
  DeflateWorker& operator=(const DeflateWorker&) = delete;

  void Start(std::vector<std::string> pieces, int level);
  std::vector<std::string> Result();

 private:
  void Run();
  static std::vector<std::string> Pack(const std::vector<std::string>& pieces, int level);

  const bool inline_ = std::thread::hardware_concurrency() < 2;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false, stopping_ = false;
  std::vector<std::string> pieces_, packed_;
  int level_ = 0;
  std::exception_ptr failure_;
  std::thread thread_;  // last: started after everything it uses
};
