// No watch on Windows yet: every question answers "changed", so the queue reads the
// spool folder again before every job, as it does where a folder cannot be watched.
#include "platform/system/FolderWatch.h"

struct TFolderWatch::State {};

TFolderWatch::TFolderWatch(const std::string&) {}

TFolderWatch::~TFolderWatch() = default;

bool TFolderWatch::Watching() const { return false; }

void TFolderWatch::ExpectRemoval(const std::string&) {}

bool TFolderWatch::Changed() { return true; }
