/*
 * Implements the worker's handshake. Start hands a batch to the thread under mutex_ and sets
 * busy_. Run packs the batch with the lock released, then clears busy_. Result waits for busy_ to
 * clear, then rethrows or returns. changed_ is notified on each change of busy_ or stopping_.
 */
#include "platform/pdf/DeflateWorker.h"

#include <utility>

#include "platform/pdf/Deflate.h"

DeflateWorker::DeflateWorker() = default;

DeflateWorker::~DeflateWorker() {
  // No thread means nothing to stop: Start never ran, or always ran inline.
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

std::vector<std::string> DeflateWorker::Pack(const std::vector<std::string>& pieces, int level) {
  std::vector<std::string> packed;
  packed.reserve(pieces.size());
  for (const std::string& piece : pieces) packed.push_back(Deflate(piece, level));
  return packed;
}

void DeflateWorker::Start(std::vector<std::string> pieces, int level) {
  if (inline_) {
    try {
      packed_ = Pack(pieces, level);
    } catch (...) {
      failure_ = std::current_exception();
    }
    return;
  }
  // Starting the thread before busy_ is set loses no batch, since its wait tests the predicate
  // under the lock.
  if (!thread_.joinable()) thread_ = std::thread(&DeflateWorker::Run, this);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pieces_ = std::move(pieces);
    level_ = level;
    busy_ = true;
  }
  changed_.notify_all();
}

std::vector<std::string> DeflateWorker::Result() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  // exchange clears the stored failure, so it is thrown once only.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  return std::move(packed_);
}

void DeflateWorker::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stopping_; });
    // When busy_ and stopping_ are both set, the batch is packed first; the next wait then returns
    // here.
    if (!busy_) return;  // stopping with nothing in hand
    const std::vector<std::string> pieces = std::move(pieces_);
    const int level = level_;
    // Unlocked while packing so Result can wait and the destructor can set stopping_.
    lock.unlock();
    std::vector<std::string> packed;
    std::exception_ptr failure;
    try {
      packed = Pack(pieces, level);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    packed_ = std::move(packed);
    failure_ = failure;
    busy_ = false;
    changed_.notify_all();
  }
}
