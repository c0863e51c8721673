#include "platform/Version.h"

#include "KestrinVersion.h"

const char* KestrinVersion() { return KESTRIN_VERSION_TEXT; }

const char* KestrinVersionNumber() { return KESTRIN_VERSION_NUMBER; }
