/*
 * Checks a shared library's ELF header, its program header table, its section header table and the
 * file extents of its loadable and dynamic segments against the file's length. Reads go through
 * pread, so the descriptor's offset is not moved. ModuleFileDamage reads the header, and
 * HeaderDamage validates it and the table positions. Only then does SegmentDamage read the program
 * headers, whose total size is already known to fit. Each stage returns a reason, and an empty
 * string means nothing was found wrong.
 */
#include "platform/posix/ModuleFileCheck.h"

#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// Native byte order and word size; HeaderDamage refuses a library built for another kind of
// machine.
constexpr unsigned char kNativeData = ELFDATA2LSB;
#else
constexpr unsigned char kNativeData = ELFDATA2MSB;
#endif
#if __SIZEOF_POINTER__ == 8
constexpr unsigned char kNativeClass = ELFCLASS64;
#else
constexpr unsigned char kNativeClass = ELFCLASS32;
#endif

bool ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  auto* bytes = static_cast<char*>(buffer);
  // Loops because pread may return fewer bytes than asked; end of file (0) or an error gives
  // false.
  for (std::size_t done = 0; done < size;) {
    const ssize_t got = pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

// Whether `count` entries of `entrySize` bytes from `offset` lie within `length`
// bytes, without overflowing.
bool TableFits(std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize, std::uint64_t length) {
  if (offset > length) return false;
  // Divides instead of multiplying, so nothing overflows: offset 64, 10 entries of 56 bytes and
  // length 600 give 536 / 56 = 9, so 10 entries do not fit. A zero entry size always fits.
  return entrySize == 0 || count <= (length - offset) / entrySize;
}

std::string HeaderDamage(const ElfW(Ehdr) & header, std::uint64_t length) {
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return "it is no ELF file";
  if (header.e_ident[EI_CLASS] != kNativeClass || header.e_ident[EI_DATA] != kNativeData || header.e_type != ET_DYN ||
      header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0)
    return "it is no shared library of this machine";
  if (!TableFits(header.e_phoff, header.e_phnum, sizeof(ElfW(Phdr)), length))
    return "its program headers lie past the end of the file";
  // A section count of 0 with a table present means the count lies in the first entry;
  // at least that entry must be there.
  const std::uint64_t sections = header.e_shoff != 0 && header.e_shnum == 0 ? 1 : header.e_shnum;
  if (header.e_shoff != 0 && !TableFits(header.e_shoff, sections, header.e_shentsize, length))
    return "its section headers lie past the end of the file";
  return {};
}

std::string SegmentDamage(int fd, const ElfW(Ehdr) & header, std::uint64_t length) {
  // e_phnum is nonzero here and the table was checked to fit, so the size of this vector is
  // bounded by the file length.
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!ReadAt(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff))
    return "its program headers cannot be read";
  for (const ElfW(Phdr) & segment : segments) {
    if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) continue;
    // With count 1 and p_filesz as the entry size, this checks that offset plus file size stays
    // within the length.
    if (!TableFits(segment.p_offset, 1, segment.p_filesz, length))
      return "a segment to be loaded lies past the end of the file";
  }
  return {};
}

}  // namespace

std::string ModuleFileDamage(int fd, std::uint64_t length) {
  ElfW(Ehdr) header{};
  if (length < sizeof header || !ReadAt(fd, &header, sizeof header, 0)) return "it is shorter than an ELF header";
  if (std::string damage = HeaderDamage(header, length); !damage.empty()) return damage;
  return SegmentDamage(fd, header, length);
}
