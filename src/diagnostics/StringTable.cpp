/*
 * Finds a constant text by identifier with a linear scan of a fixed table; an unknown identifier
 * gives an empty string, never null.
 */
#include "diagnostics/StringTable.h"

namespace {

struct StringResource {
  int id;
  const char* text;
};

constexpr StringResource kStrings[] = {
    {SException, "Exception %s in module %s at %p.\r\n%s%s\r\n"},
};

}  // namespace

const char* LoadResString(int id) {
  for (const StringResource& entry : kStrings) {
    if (entry.id == id) return entry.text;
  }
  return "";
}
