// Huge pages for large blocks of memory such as page bitmaps. Memory the system maps in
// 4 KiB pages costs a page fault for every 4 KiB on first touch, and a bitmap of tens of
// megabytes written column by column needs more address translations than the
// processor caches; where the system backs memory with huge pages on request, a block
// aligned to them and marked for them takes one fault per huge page instead.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

// The alignment that lets a block be backed by huge pages (2 MiB on x86-64).
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// Asks the system to back the block, which starts on a kHugePageBytes boundary and has
// not been touched yet, with huge pages. A hint: where the system has none, or declines,
// nothing changes.
void AdviseHugePages(void* block, std::size_t bytes);

// Frees a LargeBlock the way it was taken.
struct FreeLargeBlock {
  bool huge = false;  // aligned to and advised for huge pages
  void operator()(void* block) const {
    if (huge)
      ::operator delete(block, std::align_val_t(kHugePageBytes));
    else
      ::operator delete(block);
  }
};
template <typename Byte>
using LargeBlock = std::unique_ptr<Byte[], FreeLargeBlock>;

// A block of `bytes` bytes (more than 0) for memory about to be written through, aligned
// to and advised for huge pages when it has at least `huge_from` bytes; null when there
// is not enough memory.
template <typename Byte>
LargeBlock<Byte> NewLargeBlock(std::size_t bytes, std::size_t huge_from) {
  const bool huge = bytes >= huge_from;
  void* block = huge ? ::operator new(bytes, std::align_val_t(kHugePageBytes), std::nothrow)
                     : ::operator new(bytes, std::nothrow);
  if (block && huge) AdviseHugePages(block, bytes);
  return LargeBlock<Byte>(static_cast<Byte*>(block), FreeLargeBlock{huge});
}
