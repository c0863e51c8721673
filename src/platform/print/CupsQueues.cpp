#include "platform/print/CupsQueues.h"

#include <cups/cups.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/Exceptions.h"

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr double kAnswerTimeoutSeconds = 2.0;
// A job's requests carry a whole document and wait while the scheduler takes it.
constexpr double kJobTimeoutSeconds = 30.0;
constexpr std::size_t kSendChunk = 1 << 16;

// Answers libcups's request for a password: none. An unattended run has nobody to ask,
// and libcups's own answer would prompt on the terminal, or wait for one.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// A connection to the scheduler whose requests give up after `timeout_seconds`.
class CupsConnection {
 public:
  explicit CupsConnection(double timeout_seconds = kAnswerTimeoutSeconds) : http_(Connect()) {
    if (http_) httpSetTimeout(http_, timeout_seconds, GiveUp, nullptr);
  }
  ~CupsConnection() {
    if (http_) httpClose(http_);
  }
  CupsConnection(const CupsConnection&) = delete;
  CupsConnection& operator=(const CupsConnection&) = delete;

  http_t* get() const { return http_; }

 private:
  // Called when a request has waited its timeout: 0 abandons it.
  static int GiveUp(http_t*, void*) { return 0; }

  static http_t* Connect() {
    // Per thread in libcups; set before the first request, Qt's included.
    cupsSetPasswordCB2(NoPassword, nullptr);
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs, nullptr);
  }

  http_t* http_;
};

// The scheduler's address as a message names it.
std::string ServerAddress() {
  const std::string server = cupsServer();
  if (!server.empty() && server.front() == '/') return server;
  return server + ":" + std::to_string(ippPort());
}

// Whether the failed request on `http` (null: no connection was made) shows a
// scheduler that takes no job now, whatever the job: the connection failed or timed
// out, or the scheduler answered with a status that every job gets. Anything else
// (the document's format or size, the job's attributes, a job cancelled) is this
// job's failure.
bool NoJobTaken(http_t* http) {
  if (!http || httpError(http) != 0) return true;
  switch (cupsLastError()) {
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_GONE:
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_TEMPORARY:
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
    case IPP_STATUS_ERROR_TOO_MANY_JOBS:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
    case IPP_STATUS_ERROR_CUPS_PKI:
    case IPP_STATUS_ERROR_CUPS_UPGRADE_REQUIRED:
      return true;
    default:
      return false;
  }
}

int DotsPerInch(int value, ipp_res_t units) {
  return units == IPP_RES_PER_CM ? (value * 254 + 50) / 100 : value;
}

// Qt names a queue's saved instance "queue/instance".
struct QueueName {
  std::string name;
  std::string instance;
};

QueueName SplitQueueName(const std::string& queue) {
  const std::size_t slash = queue.find('/');
  if (slash == std::string::npos) return {queue, {}};
  return {queue.substr(0, slash), queue.substr(slash + 1)};
}

// Why the last request on this thread failed, in the scheduler's words.
std::string CupsReason() {
  const char* text = cupsLastErrorString();
  return text && *text ? text : ippErrorString(cupsLastError());
}

// Why the server at the other end of the encrypted connection `http` is not to be
// trusted; empty when it is, or when the connection is not encrypted. libcups encrypts
// but does not judge the server's certificate itself, so this asks its trust policy:
// the certificate stored for the host in ~/.cups/ssl (or the machine's store) must
// match, and client.conf's TrustOnFirstUse, AllowAnyRoot, ValidateCerts and
// AllowExpiredCerts decide about one that is new, self-signed or expired. A renewed
// certificate (one newer than an expired stored one, which libcups then stores) is
// trusted as libcups's policy allows. A server that requires encryption may have the
// connection upgraded on its first request: ask after that request and before
// anything that matters is sent.
std::string DistrustOf(http_t* http) {
  if (!http || !httpIsEncrypted(http)) return {};
  char host[256] = "";
  httpGetHostname(http, host, sizeof host);
  cups_array_t* credentials = nullptr;
  if (httpCopyCredentials(http, &credentials) != 0 || !credentials) return "it shows no certificate";
  const http_trust_t trust = httpCredentialsGetTrust(credentials, host);
  httpFreeCredentials(credentials);
  if (trust == HTTP_TRUST_OK || trust == HTTP_TRUST_RENEWED) return {};
  return CupsReason();
}

// The scheduler's entry for `queue`; null when it does not know the queue or cannot be
// asked (cupsLastError says which).
struct QueueEntry {
  QueueEntry(http_t* http, const std::string& queue) {
    const QueueName name = SplitQueueName(queue);
    dest = cupsGetNamedDest(http, name.name.c_str(), name.instance.empty() ? nullptr : name.instance.c_str());
  }
  ~QueueEntry() { cupsFreeDests(dest ? 1 : 0, dest); }
  QueueEntry(const QueueEntry&) = delete;
  QueueEntry& operator=(const QueueEntry&) = delete;

  cups_dest_t* dest;
};

// What ask(dest, info) finds in the scheduler's description of the queue; 0 when the
// scheduler does not know the queue or describe it.
template <class Ask>
int AskAboutQueue(http_t* http, const QueueEntry& queue, Ask ask) {
  if (!queue.dest) return 0;
  int answer = 0;
  if (cups_dinfo_t* info = cupsCopyDestInfo(http, queue.dest)) {
    answer = ask(queue.dest, info);
    cupsFreeDestInfo(info);
  }
  return answer;
}

// The most copies one job on the queue may ask for: the upper end of its
// "copies-supported" range (1-9999 unless the scheduler's MaxCopies says otherwise);
// 0 when the scheduler does not say.
int MostCopies(http_t* http, const QueueEntry& queue) {
  return AskAboutQueue(http, queue, [http](cups_dest_t* dest, cups_dinfo_t* info) {
    ipp_attribute_t* supported = cupsFindDestSupported(http, dest, info, "copies");
    if (!supported) return 0;
    if (ippGetValueTag(supported) == IPP_TAG_INTEGER) return ippGetInteger(supported, 0);
    if (ippGetValueTag(supported) != IPP_TAG_RANGE) return 0;
    int upper = 0;
    ippGetRange(supported, 0, &upper);
    return upper;
  });
}

}  // namespace

CupsProbe ProbeCups() {
  CupsConnection connection;
  const std::string server = cupsServer();
  if (!connection.get()) {
    // libcups falls back to "localhost" where this machine has no scheduler socket.
    const bool own_socket = !server.empty() && server.front() == '/' && access(server.c_str(), F_OK) != 0;
    if (own_socket || server == "localhost")
      return {CupsReach::kNoScheduler, "No print server is set up at " + ServerAddress()};
    return {CupsReach::kUnreachable, "The print server " + ServerAddress() + " cannot be reached: " + CupsReason()};
  }
  // Any reply, even "no default printer", shows that the scheduler is alive.
  ipp_t* response = cupsDoRequest(connection.get(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
  const bool answered = response != nullptr || cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
  ippDelete(response);
  // An untrusted server's list is not shown: Qt would ask it over libcups's own
  // connection, which nothing checks.
  const std::string distrust = DistrustOf(connection.get());
  if (!distrust.empty())
    return {CupsReach::kUnreachable, "The print server " + ServerAddress() + " cannot be trusted: " + distrust};
  if (answered) return {CupsReach::kAnswers, {}};
  return {CupsReach::kUnreachable, "The print server " + ServerAddress() + " does not answer: " + CupsReason()};
}

bool CupsAnswers() { return ProbeCups().reach == CupsReach::kAnswers; }

CupsQueueList ListCupsQueues() {
  // The toolkit's print support has always listed libcups's destinations this way,
  // which the stored printer names and the dialog's list follow.
  cupsSetPasswordCB2(NoPassword, nullptr);
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests(&dests);
  CupsQueueList list;
  for (int i = 0; i < count; ++i) {
    std::string name = dests[i].name;
    if (dests[i].instance) name += std::string("/") + dests[i].instance;
    if (dests[i].is_default && list.default_name.empty()) list.default_name = name;
    list.names.push_back(std::move(name));
  }
  cupsFreeDests(count, dests);
  return list;
}

int CupsDefaultResolution(const std::string& queue) {
  CupsConnection connection;
  if (!connection.get()) return 0;
  const QueueEntry entry(connection.get(), queue);
  if (!DistrustOf(connection.get()).empty()) return 0;
  const int dpi = AskAboutQueue(connection.get(), entry, [&](cups_dest_t* dest, cups_dinfo_t* info) {
    ipp_attribute_t* attr = cupsFindDestDefault(connection.get(), dest, info, "printer-resolution");
    if (!attr) return 0;
    int y = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    return DotsPerInch(ippGetResolution(attr, 0, &y, &units), units);
  });
  return dpi > 0 ? dpi : 0;
}

// ---- jobs ----

class CupsJob::Connection final : public CupsConnection {
 public:
  Connection() : CupsConnection(kJobTimeoutSeconds) {}
};

// The document's bytes, sent on to the scheduler in chunks as they are written. The
// first failure is kept for good, as the PDF writer never asks.
class CupsJob::Stream final : public PdfSink {
 public:
  explicit Stream(http_t* http) : http_(http) { buffer_.reserve(kSendChunk); }

  // Sends what is buffered; false when any send so far has failed.
  bool SendAll() {
    Send();
    return sent_;
  }
  bool Sent() const { return sent_; }

  void Write(const char* data, std::size_t size) override {
    if (!sent_) return;
    buffer_.append(data, size);
    if (buffer_.size() >= kSendChunk) Send();
  }

 private:
  void Send() {
    if (sent_ && !buffer_.empty())
      sent_ = cupsWriteRequestData(http_, buffer_.data(), buffer_.size()) == HTTP_STATUS_CONTINUE;
    buffer_.clear();
  }

  http_t* http_;
  std::string buffer_;
  bool sent_ = true;
};

CupsJob::CupsJob(const std::string& queue, const std::string& title, const CupsJobOptions& options)
    : queue_(queue), name_(SplitQueueName(queue).name), connection_(std::make_unique<Connection>()) {
  http_t* http = connection_->get();
  if (!http)
    Fail("Cannot start a print job on " + queue_, "the print server " + ServerAddress() + " cannot be reached");
  // Asked first: cupsCreateJob reports a queue that it cannot find as an internal error.
  const QueueEntry entry(http, queue_);
  // Nothing of the job goes to a server that cannot be trusted; it took no document.
  const std::string distrust = DistrustOf(http);
  if (!distrust.empty()) {
    Cancel();
    throw EPrinterUnavailable("Cannot start a print job on " + queue_ + ": the print server " + ServerAddress() +
                              " cannot be trusted: " + distrust);
  }
  if (!entry.dest) Fail("Cannot start a print job on " + queue_, CupsReason());
  cups_option_t* list = nullptr;
  // A count beyond the queue's range would have the whole job refused.
  const int most = MostCopies(http, entry);
  const int copies = std::max(1, most > 0 ? std::min(options.copies, most) : options.copies);
  int count = cupsAddIntegerOption("copies", copies, 0, &list);
  // Copies come out as whole sets, as the Qt print path has always asked for them.
  if (copies > 1) count = cupsAddOption("Collate", "true", count, &list);
  count = cupsAddOption("orientation-requested", options.landscape ? "4" : "3", count, &list);
  if (!options.media.empty()) count = cupsAddOption("media", options.media.c_str(), count, &list);
  id_ = cupsCreateJob(http, name_.c_str(), title.c_str(), count, list);
  cupsFreeOptions(count, list);
  if (id_ == 0) Fail("Cannot start a print job on " + queue_, CupsReason());
  if (cupsStartDocument(http, name_.c_str(), id_, title.c_str(), CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE)
    Fail("Cannot send the document to " + queue_, CupsReason());
  stream_ = std::make_unique<Stream>(http);
}

CupsJob::~CupsJob() { Cancel(); }

PdfSink& CupsJob::Document() { return *stream_; }

void CupsJob::CheckSent() {
  if (!stream_->Sent()) Fail("Cannot send the document to " + queue_, CupsReason());
}

void CupsJob::Finish() {
  if (!stream_->SendAll()) Fail("Cannot send the document to " + queue_, CupsReason());
  const ipp_status_t status = cupsFinishDocument(connection_->get(), name_.c_str());
  if (status > IPP_STATUS_OK_EVENTS_COMPLETE) Fail("Cannot finish the print job on " + queue_, CupsReason());
  done_ = true;
}

void CupsJob::Fail(const std::string& what, const std::string& reason) {
  const bool no_job_taken = NoJobTaken(connection_ ? connection_->get() : nullptr);
  Cancel();
  if (no_job_taken) throw EPrinterUnavailable(what + ": " + reason);
  throw EPrinter(what + ": " + reason);
}

void CupsJob::Cancel() {
  if (done_) return;
  done_ = true;
  // Dropping the connection in the middle of the document abandons it; cancelling
  // makes sure the scheduler never prints the part it has.
  stream_.reset();
  connection_.reset();
  if (id_ == 0) return;
  CupsConnection fresh;
  if (fresh.get()) cupsCancelJob2(fresh.get(), name_.c_str(), id_, 0);
}
