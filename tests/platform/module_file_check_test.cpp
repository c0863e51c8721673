// The headers of a shared library checked against its file's length before the loader
// maps it: a library cut short would have the loader touch pages past the file's end.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/posix/ModuleFileCheck.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

namespace {

// This test's own program: a position-independent ELF file of this machine, like the
// backend module.
std::string WholeLibrary() { return ReadFile("/proc/self/exe"); }

std::string DamageOf(const ScratchFolder& scratch, const std::string& bytes) {
  const std::string path = scratch.Write("module.so", bytes);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  const std::string damage = ModuleFileDamage(fd, bytes.size());
  close(fd);
  return damage;
}

TEST(ModuleFileCheck, AWholeLibraryPasses) {
  ScratchFolder scratch;
  EXPECT_EQ(DamageOf(scratch, WholeLibrary()), "");
}

TEST(ModuleFileCheck, ALibraryCutShortOrNoLibraryIsFound) {
  ScratchFolder scratch;
  const std::string whole = WholeLibrary();
  std::string otherClass = whole;
  otherClass[EI_CLASS] = otherClass[EI_CLASS] == ELFCLASS64 ? ELFCLASS32 : ELFCLASS64;
  std::string tableBeyond = whole;
  // e_phoff of a 64-bit header: a program header table beyond the file's end.
  tableBeyond[32 + 6] = '\x7F';
  const struct {
    const char* name;
    std::string bytes;
    const char* damage;
  } cases[] = {
      {"empty", "", "it is shorter than an ELF header"},
      {"half a header", whole.substr(0, 32), "it is shorter than an ELF header"},
      {"text", std::string(4096, 'x'), "it is no ELF file"},
      {"another class", otherClass, "it is no shared library of this machine"},
      {"program headers beyond the end", tableBeyond, "its program headers lie past the end of the file"},
      {"cut to 10 %", whole.substr(0, whole.size() / 10), nullptr},
      {"cut to 50 %", whole.substr(0, whole.size() / 2), nullptr},
      {"cut by one byte", whole.substr(0, whole.size() - 1), "its section headers lie past the end of the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string damage = DamageOf(scratch, c.bytes);
    if (c.damage) {
      EXPECT_EQ(damage, c.damage);
    } else {
      EXPECT_NE(damage, "");
    }
  }
}

}  // namespace
