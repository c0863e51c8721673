// Questions to the CUPS scheduler that Qt Print Support cannot answer, each bounded
// by a short timeout so that a missing, stopped or hung scheduler never makes the
// program wait.
#pragma once

#include <QIODevice>

#include <memory>
#include <string>

// True when a CUPS scheduler answers a request within about two seconds. Without
// one, the printer list holds only the built-in printers and Qt is never asked.
bool CupsAnswers();

// The default resolution in dots per inch that CUPS reports for `queue`, or 0 when
// it reports none (or cannot be reached).
int CupsDefaultResolution(const std::string& queue);

// What a job asks of its queue besides the document.
struct CupsJobOptions {
  int copies = 1;  // sent as at least 1 and at most what the queue supports
  bool landscape = false;
  std::string media;  // the queue's name for the paper; empty: the queue's default
};

// One job on a CUPS queue. The job is created with the object, and its PDF document
// streams to the scheduler while it is written, so a queue that is missing or does not
// accept jobs fails at once, and the document never waits on disk or in memory.
// Every failure is an EPrinter that carries the scheduler's reason.
class CupsJob {
 public:
  // Creates the job titled `title` on `queue` ("name" or "name/instance") and opens
  // its document.
  CupsJob(const std::string& queue, const std::string& title, const CupsJobOptions& options);
  // A job that was not finished is cancelled, so nothing half-written prints.
  ~CupsJob();
  CupsJob(const CupsJob&) = delete;
  CupsJob& operator=(const CupsJob&) = delete;

  // Where the document's bytes go.
  QIODevice& Document();
  // Throws when sending the document has failed so far.
  void CheckSent();
  // Sends what is left and closes the document; the job is then queued for printing.
  void Finish();

  int Id() const { return id_; }

 private:
  class Connection;
  class Stream;
  [[noreturn]] void Fail(const std::string& what, const std::string& reason);
  void Cancel();

  std::string queue_;
  std::string name_;  // the queue's name without the instance
  std::unique_ptr<Connection> connection_;
  std::unique_ptr<Stream> stream_;
  int id_ = 0;
  bool done_ = false;  // finished, or cancelled
};
