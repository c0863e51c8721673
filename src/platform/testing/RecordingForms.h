// A window backend for tests: every form gets a window that records what was asked of
// it. Install it with InstallRecordingFormWindows(); RecordedWindows() lists the
// windows in the order the forms were created, also after their forms are freed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Forms.h"

struct RecordedWindow {
  std::string form_name;
  bool alive = true;     // false once the form (and with it the window) is freed
  bool visible = false;
  int shows = 0, closes = 0, updates = 0;
  // Every call in order: "Show", "Close", "Update", "Caption lblStatus=Currently Printing".
  std::vector<std::string> log;
};

void InstallRecordingFormWindows();
// Forgets the recorded windows; windows still alive go on recording into fresh entries.
void ClearRecordedWindows();
const std::vector<std::shared_ptr<RecordedWindow>>& RecordedWindows();
