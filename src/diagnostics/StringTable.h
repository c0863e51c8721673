// The program's string table: texts that the diagnostics load by identifier.
#pragma once

// The template of an exception text: class name, module name, address, message and
// end mark, in that order. %s takes the next text, %p the address.
inline constexpr int SException = 65515;

// The text with identifier `id`, at most 255 characters; "" for an unknown identifier.
// Reads constant data only, so it is safe inside a signal handler.
const char* LoadResString(int id);
