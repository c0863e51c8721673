#include "platform/system/HugePages.h"

#include <sys/mman.h>

void AdviseHugePages(void* block, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  // Failure (no transparent huge pages, or switched off) leaves ordinary pages.
  madvise(block, bytes, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}
