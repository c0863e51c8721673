#include "platform/Version.h"

#include "KestrinVersion.h"

namespace {

// The version as plain text in the program file, where `strings` finds it: "Kestrin 1.0.0".
constexpr char kProductPrefix[] = "Kestrin ";
constexpr char kVersionLine[] = "Kestrin " KESTRIN_VERSION_TEXT;

}  // namespace

const char* KestrinVersion() { return kVersionLine + sizeof kProductPrefix - 1; }
