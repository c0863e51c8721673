/*
 * Keeps a growing list of 64-bit numbers in blocks of kBlock. The newest blocks are held in a map,
 * and older ones are written to a temporary file at the byte offset index times eight. Set, At and
 * ForEach look in the map first and fall back to the file. This works because a block leaves the
 * map only once it has been written.
 */
#include "platform/pdf/SpilledNumbers.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/Exceptions.h"

namespace {

constexpr std::size_t kResidentBlocks = 2;

[[noreturn]] void Fail(int error) {
  throw EPrinter(std::string("The document's list of objects cannot be kept: ") + std::strerror(error));
}

}  // namespace

SpilledNumbers::~SpilledNumbers() {
  if (file_) std::fclose(file_);
}

void SpilledNumbers::Add(std::uint64_t value) {
  const std::size_t block = size_ / kBlock;
  std::vector<std::uint64_t>& numbers = resident_[block];
  if (numbers.empty()) numbers.reserve(kBlock);
  numbers.push_back(value);
  ++size_;
  // When block 2 gets its first number, blocks 0, 1 and 2 are resident, so block 0 is spilled; the
  // current and previous blocks stay.
  if (resident_.size() > kResidentBlocks) Spill(resident_.begin()->first);
}

void SpilledNumbers::Spill(std::size_t block) {
  if (!file_ && !file_failed_) {
    file_ = std::tmpfile();
    file_failed_ = file_ == nullptr;
  }
  // With no file the block stays in memory. file_failed_ stops any further attempt to make one, so
  // each later Add returns here.
  if (!file_) return;
  const std::vector<std::uint64_t>& numbers = resident_.at(block);
  WriteAt(block * kBlock, numbers.data(), numbers.size());
  resident_.erase(block);
}

void SpilledNumbers::Set(std::size_t index, std::uint64_t value) {
  const auto found = resident_.find(index / kBlock);
  if (found != resident_.end())
    found->second.at(index % kBlock) = value;
  else
    WriteAt(index, &value, 1);
}

std::uint64_t SpilledNumbers::At(std::size_t index) const {
  const auto found = resident_.find(index / kBlock);
  if (found != resident_.end()) return found->second.at(index % kBlock);
  std::uint64_t value = 0;
  ReadAt(index, &value, 1);
  return value;
}

void SpilledNumbers::ForEach(const std::function<void(std::uint64_t)>& each) const {
  std::vector<std::uint64_t> spilled;
  for (std::size_t start = 0; start < size_; start += kBlock) {
    const auto found = resident_.find(start / kBlock);
    const std::vector<std::uint64_t>* numbers = found != resident_.end() ? &found->second : nullptr;
    if (!numbers) {
      // A spilled block is read whole into one reused buffer; the last block may be partial.
      spilled.resize(std::min(kBlock, size_ - start));
      ReadAt(start, spilled.data(), spilled.size());
      numbers = &spilled;
    }
    for (const std::uint64_t value : *numbers) each(value);
  }
}

void SpilledNumbers::WriteAt(std::size_t index, const std::uint64_t* values, std::size_t count) {
  // Every access seeks first, which C stdio also requires between a write and a following read on
  // the same stream. A short transfer with errno unset is reported as EIO.
  if (std::fseek(file_, static_cast<long>(index * sizeof *values), SEEK_SET) != 0 ||
      std::fwrite(values, sizeof *values, count, file_) != count)
    Fail(errno ? errno : EIO);
}

void SpilledNumbers::ReadAt(std::size_t index, std::uint64_t* values, std::size_t count) const {
  if (std::fseek(file_, static_cast<long>(index * sizeof *values), SEEK_SET) != 0 ||
      std::fread(values, sizeof *values, count, file_) != count)
    Fail(errno ? errno : EIO);
}
