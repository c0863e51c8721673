#include "platform/system/HugePages.h"

// Windows gives large pages only to memory allocated for them from the start
// (VirtualAlloc with MEM_LARGE_PAGES, which needs a privilege that ordinary users do
// not hold); memory that exists already cannot be advised. The hint is dropped.
void AdviseHugePages(void*, std::size_t) {}
