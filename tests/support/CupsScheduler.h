// What the tests' own CUPS scheduler knows, read through libcups, and the few queue
// changes the end-to-end tests make. The scheduler is the one scripts/cups.sh starts
// in a folder of its own; CUPS_SERVER names its socket in that folder (scripts/test.sh
// exports it), and libcups, the admin commands and the kestrin binary all reach it
// through that variable. Without CUPS_SERVER the tests skip: they never change the
// machine's own scheduler. The queues KestrinPDF (A4, the default) and KestrinLetter
// (Letter) both write through cups-pdf into the folder's cups-pdf/. Tests that include
// this link libcups (`cups`); the Linux build only.
#pragma once

#include <cups/cups.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace cups_test {

namespace fs = std::filesystem;

constexpr const char* kA4Queue = "KestrinPDF";
constexpr const char* kLetterQueue = "KestrinLetter";
constexpr const char* kCupsPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
constexpr const char* kNoScheduler = "no test scheduler with the queues KestrinPDF and KestrinLetter answers at "
                                     "CUPS_SERVER (scripts/cups.sh start FOLDER sets one up; its socket is "
                                     "FOLDER/cups.sock)";

// The socket of the tests' scheduler; empty when CUPS_SERVER names none.
inline fs::path TestSchedulerSocket() {
  const char* server = std::getenv("CUPS_SERVER");
  return server && server[0] == '/' ? fs::path(server) : fs::path();
}

// Where cups-pdf writes for the tests' scheduler: beside its socket.
inline fs::path CupsPdfOutputFolder() { return TestSchedulerSocket().parent_path() / "cups-pdf"; }

// True when the tests' scheduler answers within about two seconds.
inline bool SchedulerAnswers() {
  if (TestSchedulerSocket().empty()) return false;
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 1000, nullptr);
  if (!http) return false;
  httpSetTimeout(http, 2.0, [](http_t*, void*) { return 0; }, nullptr);
  ipp_t* response = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_PRINTERS), "/");
  const bool answered = response != nullptr;
  ippDelete(response);
  httpClose(http);
  return answered;
}

inline bool QueueExists(const std::string& queue) {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
  cupsFreeDests(dest ? 1 : 0, dest);
  return dest != nullptr;
}

inline bool TestQueuesReady() { return SchedulerAnswers() && QueueExists(kA4Queue) && QueueExists(kLetterQueue); }

// The scheduler's default queue; empty when it has none.
inline std::string DefaultQueue() {
  const char* name = cupsGetDefault2(CUPS_HTTP_DEFAULT);
  return name ? name : "";
}

// Ids of all jobs the scheduler remembers, oldest first.
inline std::vector<int> JobIds() {
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) ids.push_back(jobs[i].id);
  cupsFreeJobs(count, jobs);
  std::sort(ids.begin(), ids.end());
  return ids;
}

inline int LatestJobId() {
  const std::vector<int> ids = JobIds();
  return ids.empty() ? 0 : ids.back();
}

// The jobs that came after `id`, oldest first.
inline std::vector<int> JobsAfter(int id) {
  std::vector<int> newer;
  for (int job : JobIds())
    if (job > id) newer.push_back(job);
  return newer;
}

// Every attribute of a job as CUPS recorded it, in ippAttributeString's words
// ("job-name" -> "Varnholt", "orientation-requested" -> "landscape", ...).
using JobAttributes = std::map<std::string, std::string>;

inline JobAttributes ReadJob(int id) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri = "ipp://localhost/jobs/" + std::to_string(id);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
  JobAttributes attributes;
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  for (ipp_attribute_t* attr = ippFirstAttribute(response); attr; attr = ippNextAttribute(response)) {
    if (!ippGetName(attr) || ippGetGroupTag(attr) != IPP_TAG_JOB) continue;
    char text[1024];
    ippAttributeString(attr, text, sizeof text);
    attributes[ippGetName(attr)] = text;
  }
  ippDelete(response);
  return attributes;
}

inline bool JobOver(const JobAttributes& job) {
  const auto state = job.find("job-state");
  return state == job.end() || state->second == "completed" || state->second == "canceled" ||
         state->second == "aborted";
}

// The job's attributes once it is over (completed, cancelled or aborted), waiting a
// minute at most for cups-pdf to work through the scheduler's queue.
inline JobAttributes WaitForJob(int id) {
  JobAttributes job = ReadJob(id);
  for (int i = 0; i < 600 && !JobOver(job); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    job = ReadJob(id);
  }
  return job;
}

// The queue a job went to, from its printer's URI.
inline std::string QueueOf(const JobAttributes& job) {
  const auto uri = job.find("job-printer-uri");
  return uri == job.end() ? "" : uri->second.substr(uri->second.rfind('/') + 1);
}

// The file cups-pdf wrote for a job (its queues label every file "...-job_<id>.pdf");
// the newest such file, or an empty path when there is none.
inline fs::path CupsPdfOutput(int id) {
  const std::string suffix = "job_" + std::to_string(id) + ".pdf";
  fs::path found;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(CupsPdfOutputFolder(), error); !error && it != fs::end(it);
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    if (found.empty() || fs::last_write_time(it->path()) > fs::last_write_time(found)) found = it->path();
  }
  return found;
}

// The upper end of a queue's "copies-supported" range; 0 when it reports none.
inline int MostCopiesSupported(const std::string& queue) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  const std::string uri = "ipp://localhost/printers/" + queue;
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "copies-supported");
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  int upper = 0;
  if (ipp_attribute_t* range = ippFindAttribute(response, "copies-supported", IPP_TAG_RANGE)) ippGetRange(range, 0, &upper);
  ippDelete(response);
  return upper;
}

// Runs an administration command (lpadmin, cupsreject, ...) quietly; true when it
// succeeded. The commands reach the tests' scheduler through CUPS_SERVER and only ever
// name its queues.
// Without a test scheduler nothing runs, so the machine's own is never changed.
inline bool Admin(const std::string& command) {
  if (TestSchedulerSocket().empty()) return false;
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A cups-pdf queue of the test's own, A4 by default, removed again afterwards.
class TemporaryQueue {
 public:
  TemporaryQueue() : name_("KestrinTest" + std::to_string(getpid()) + "_" + std::to_string(++count_)) {
    created_ = Admin("lpadmin -p " + name_ + " -v cups-pdf:/ -P " + kCupsPdfPpd +
                     " -o PageSize=A4 -o Label=2 -o TitlePref=1 -E");
  }
  ~TemporaryQueue() { Remove(); }
  TemporaryQueue(const TemporaryQueue&) = delete;
  TemporaryQueue& operator=(const TemporaryQueue&) = delete;

  bool Created() const { return created_; }
  const std::string& Name() const { return name_; }
  // True when the queue is gone.
  bool Remove() {
    if (created_ && Admin("lpadmin -x " + name_)) created_ = false;
    return !created_;
  }

 private:
  static inline int count_ = 0;
  std::string name_;
  bool created_ = false;
};

// Leaves the scheduler without a default queue for the object's lifetime. CUPS has no
// command to unset its default; deleting the default queue does it.
class NoDefaultQueue {
 public:
  NoDefaultQueue() : previous_(DefaultQueue()) {
    TemporaryQueue doomed;
    removed_ = doomed.Created() && Admin("lpadmin -d " + doomed.Name()) && doomed.Remove() && DefaultQueue().empty();
  }
  ~NoDefaultQueue() {
    if (!previous_.empty()) Admin("lpadmin -d " + previous_);
  }
  NoDefaultQueue(const NoDefaultQueue&) = delete;
  NoDefaultQueue& operator=(const NoDefaultQueue&) = delete;

  bool Removed() const { return removed_; }

 private:
  std::string previous_;
  bool removed_ = false;
};

}  // namespace cups_test
