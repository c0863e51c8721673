// A check of a shared library file before the dynamic loader maps it. The loader
// trusts the file's headers: a file cut short (a copy or an update that stopped half
// way) has it map pages past the end of the file and die of a bus error on the first
// touch. The headers are cheap to check against the file's length through an open
// descriptor, so that the caller can refuse such a file with a reason instead.
#pragma once

#include <cstdint>
#include <string>

// Why the regular file open on `fd`, `length` bytes long, cannot be handed to the
// loader: its ELF header does not describe a shared library of this machine, or its
// program header table, section header table or the file extent of one of its loaded
// segments reaches past the end of the file. Empty when nothing was found wrong.
// Reads only the header tables.
std::string ModuleFileDamage(int fd, std::uint64_t length);
