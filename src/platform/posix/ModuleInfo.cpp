/*
 * Maps a code address to the module loaded there and gives the page base of its lowest loadable
 * segment and its file name without folder. FindModule walks the loader's live module list on each
 * call. SnapshotModules copies up to 512 ranges and names into a static array, which
 * FindModuleInSnapshot then searches without calling into the loader. The snapshot is only as
 * current as the last SnapshotModules call, and modules past its capacity are not recorded.
 */
#include "platform/system/ModuleInfo.h"

#include <link.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/system/ModulePath.h"

namespace {

struct ModuleRange {
  std::uintptr_t start = 0;  // first byte of the lowest loaded segment
  std::uintptr_t end = 0;    // one past the highest loaded segment
  std::uintptr_t base = 0;   // the page where the module's image begins
};

// Rounds down to a 4096-byte boundary: 0x7f001234 becomes 0x7f001000.
constexpr std::uintptr_t kPageMask = ~std::uintptr_t{0xFFF};

struct SnapshotEntry {
  ModuleRange range;
  // Room for 260 characters plus the terminator; CopyFileName cuts longer names.
  char fileName[261];
};

constexpr int kSnapshotCapacity = 512;
SnapshotEntry g_snapshot[kSnapshotCapacity];
int g_snapshotCount = 0;

// Spans from the lowest start to the highest end of the PT_LOAD segments, each moved by dlpi_addr;
// with no loadable segment the range stays 0..0 and contains no address.
ModuleRange RangeOf(const dl_phdr_info& info) {
  ModuleRange range;
  bool any = false;
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info.dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const std::uintptr_t start = info.dlpi_addr + segment.p_vaddr;
    const std::uintptr_t end = start + segment.p_memsz;
    if (!any || start < range.start) range.start = start;
    if (!any || end > range.end) range.end = end;
    any = true;
  }
  range.base = range.start & kPageMask;
  return range;
}

bool Contains(const ModuleRange& range, std::uintptr_t address) {
  // Half-open, so the end address belongs to whatever is mapped after the module.
  return address >= range.start && address < range.end;
}

// The loader names the executable "" (or not at all); it is the running program.
void CopyFileName(const char* loaderName, char* out, std::size_t size) {
  std::string executable;
  if (loaderName == nullptr || loaderName[0] == '\0') {
    executable = ExecutablePath();
    loaderName = executable.c_str();
  }
  const char* slash = std::strrchr(loaderName, '/');
  const char* name = slash ? slash + 1 : loaderName;
  std::size_t length = std::strlen(name);
  // Truncates so that the terminator still fits in `size` bytes.
  if (length > size - 1) length = size - 1;
  std::memcpy(out, name, length);
  out[length] = '\0';
}

struct Search {
  std::uintptr_t address;
  ModuleLocation* out;
  bool found = false;
};

int FindCallback(dl_phdr_info* info, std::size_t, void* data) {
  Search& search = *static_cast<Search*>(data);
  const ModuleRange range = RangeOf(*info);
  if (!Contains(range, search.address)) return 0;
  search.out->base = range.base;
  CopyFileName(info->dlpi_name, search.out->fileName, sizeof search.out->fileName);
  search.found = true;
  // Nonzero stops dl_iterate_phdr at the first module that contains the address.
  return 1;
}

int SnapshotCallback(dl_phdr_info* info, std::size_t, void*) {
  // A full snapshot ends the walk, and the remaining modules are left out.
  if (g_snapshotCount >= kSnapshotCapacity) return 1;
  SnapshotEntry& entry = g_snapshot[g_snapshotCount];
  entry.range = RangeOf(*info);
  CopyFileName(info->dlpi_name, entry.fileName, sizeof entry.fileName);
  ++g_snapshotCount;
  return 0;
}

}  // namespace

bool FindModule(const void* address, ModuleLocation* out) {
  Search search{reinterpret_cast<std::uintptr_t>(address), out};
  dl_iterate_phdr(FindCallback, &search);
  return search.found;
}

void SnapshotModules() {
  // Resetting the count discards the previous snapshot before it is refilled.
  g_snapshotCount = 0;
  dl_iterate_phdr(SnapshotCallback, nullptr);
}

bool FindModuleInSnapshot(const void* address, ModuleLocation* out) {
  const auto value = reinterpret_cast<std::uintptr_t>(address);
  // Linear search in load order; the first entry that contains the address wins.
  for (int i = 0; i < g_snapshotCount; ++i) {
    const SnapshotEntry& entry = g_snapshot[i];
    if (!Contains(entry.range, value)) continue;
    out->base = entry.range.base;
    std::memcpy(out->fileName, entry.fileName, sizeof out->fileName);
    return true;
  }
  return false;
}
