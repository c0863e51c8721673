// A long list of numbers that a document needs only when it ends (the offset of every
// object of a PDF file, the number of every page), kept in memory only in part: the
// last two blocks of 8,192 numbers, which are the ones still being filled in; older
// blocks go to an unnamed temporary file that the system removes with the process.
// Where no such file can be made, every block stays in memory (8 bytes a number), as
// it does for short documents, which never fill more than two blocks.
//
// So the memory of a document does not follow its length, whatever the page count.
// Failures to write or read the temporary file raise EPrinter.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

class SpilledNumbers {
 public:
  SpilledNumbers() = default;
  ~SpilledNumbers();
  SpilledNumbers(const SpilledNumbers&) = delete;
  SpilledNumbers& operator=(const SpilledNumbers&) = delete;

  std::size_t Size() const { return size_; }
  void Add(std::uint64_t value);
  // Changes the number at `index` (< Size()).
  void Set(std::size_t index, std::uint64_t value);
  // The number at `index` (< Size()).
  std::uint64_t At(std::size_t index) const;
  // Calls each(value) for every number, in order.
  void ForEach(const std::function<void(std::uint64_t)>& each) const;

  static constexpr std::size_t kBlock = 8192;

 private:
  void Spill(std::size_t block);
  void WriteAt(std::size_t index, const std::uint64_t* values, std::size_t count);
  void ReadAt(std::size_t index, std::uint64_t* values, std::size_t count) const;

  std::size_t size_ = 0;
  std::map<std::size_t, std::vector<std::uint64_t>> resident_;  // by block
  std::FILE* file_ = nullptr;
  bool file_failed_ = false;  // no temporary file could be made: all blocks stay
};
