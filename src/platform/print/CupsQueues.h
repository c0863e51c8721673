// Questions to the CUPS scheduler that Qt Print Support cannot answer, each bounded
// by a short timeout so that a missing, stopped or hung scheduler never makes the
// program wait: a connection is given up after 1 s (httpConnect2's timeout), a
// question after 2 s and each request of a job after 30 s without progress
// (httpSetTimeout). Every connection asks for no password: where the scheduler wants
// credentials that libcups cannot find by itself (a client.conf user with local
// authentication, a Kerberos ticket), the request fails at once instead of prompting
// on a terminal or waiting. An encrypted connection (client.conf's Encryption, or a
// server that requires it) is used only when libcups's trust policy accepts the
// server's certificate (the one stored for the host in ~/.cups/ssl, TrustOnFirstUse,
// AllowAnyRoot, ValidateCerts in client.conf); otherwise the server counts as one that
// cannot be reached, and no job goes to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/pdf/PdfObjects.h"

// Whether a CUPS scheduler answers at the address libcups uses (CUPS_SERVER,
// client.conf's ServerName, else this machine's own socket or "localhost").
enum class CupsReach {
  kAnswers,
  // No scheduler is set up on this machine: the address is a local socket that does
  // not exist, or libcups's own "localhost" that nobody serves.
  kNoScheduler,
  // A scheduler that should be there does not answer: refused, silent past the
  // timeouts, unknown host, a secure connection that could not be made, or a server
  // whose certificate is not trusted.
  kUnreachable,
};
struct CupsProbe {
  CupsReach reach = CupsReach::kNoScheduler;
  std::string problem;  // why it does not answer, naming the address; empty when it does
};

// Asks the scheduler once (within about three seconds). Without an answer, the
// printer list holds only the built-in printers and the queues are never asked for.
CupsProbe ProbeCups();
// True when ProbeCups() finds a scheduler that answers.
bool CupsAnswers();

// The queues the scheduler offers, in its order: "name", or "name/instance" for an
// instance of a queue (the names the toolkit's print support gives them), and the
// default among them (empty when there is none).
struct CupsQueueList {
  std::vector<std::string> names;
  std::string default_name;
};
CupsQueueList ListCupsQueues();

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
// Every failure carries the scheduler's reason. It is an EPrinterUnavailable when the
// scheduler took no document because it could not be reached or takes no job now
// (the connection failed or timed out, the queue is gone or rejects jobs, the
// scheduler is unavailable or busy, it wants credentials or a secure connection that
// cannot be had, its certificate is not trusted: then nothing of the job was sent);
// any other failure is an EPrinter.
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
  PdfSink& Document();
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
