// Huge pages for large blocks of memory such as page bitmaps. Memory the system maps in
// 4 KiB pages costs a page fault for every 4 KiB on first touch, and a bitmap of tens of
// megabytes written column by column needs more address translations than the
// processor caches; where the system backs memory with huge pages on request, a block
// aligned to them and marked for them takes one fault per huge page instead.
#pragma once

#include <cstddef>
#include <new>

// The alignment that lets a block be backed by huge pages (2 MiB on x86-64).
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// Asks the system to back the block, which starts on a kHugePageBytes boundary and has
// not been touched yet, with huge pages. A hint: where the system has none, or declines,
// nothing changes.
void AdviseHugePages(void* block, std::size_t bytes);

// A block of `bytes` bytes (more than 0) aligned to and advised for huge pages, for
// memory about to be written through; nullptr when there is not enough. Free it with
// FreeHugePageBlock.
inline void* NewHugePageBlock(std::size_t bytes) {
  void* block = ::operator new(bytes, std::align_val_t(kHugePageBytes), std::nothrow);
  if (block) AdviseHugePages(block, bytes);
  return block;
}
inline void FreeHugePageBlock(void* block) { ::operator delete(block, std::align_val_t(kHugePageBytes)); }
