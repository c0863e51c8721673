/*
 * Drives the queue over TSpoolRun: a single pick for a lookup, or picks, prints and deletions
 * until no job is left.
 */
#include "spooler/SpoolQueue.h"

#include "spooler/SpoolRun.h"

bool FindOldestJob(std::string& jobPath) {
  jobPath.clear();
  // A fresh run for each lookup, so no listing or passed-over file from an earlier call carries
  // into it.
  TSpoolRun run(SpoolQueueActions());
  const std::unique_ptr<PickedJob> job = run.Next();
  if (job) jobPath = job->path;
  return job != nullptr;
}

void ProcessSpool() {
  const SpoolActions& actions = SpoolQueueActions();
  const StoredPrinterSettings settings = actions.loadPrinterSettings();
  TSpoolRun run(actions);
  std::unique_ptr<PickedJob> job = run.Next();
  if (!job) return;
  actions.startPrinter(settings);
  do {
    run.PrintAndDelete(*job);
  } while ((job = run.Next()));
}
