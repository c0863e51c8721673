/*
 * Answers two questions of the CUPS scheduler, each through a connection of its own that closes
 * when the function returns. Connecting waits at most 1000 ms, and a request gives up after two
 * seconds. CupsAnswers counts a reply or a "not found" status as the scheduler being alive.
 * CupsDefaultResolution splits the queue name, looks up the destination and converts its default
 * resolution to dots per inch.
 */
#include "platform/qt/CupsQueues.h"

#include <cups/cups.h>

#include <sys/socket.h>

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr double kAnswerTimeoutSeconds = 2.0;

// A connection to the scheduler whose requests give up after kAnswerTimeoutSeconds.
class CupsConnection {
 public:
  CupsConnection()
      : http_(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                           kConnectTimeoutMs, nullptr)) {
    // A failed connection leaves http_ null, and both callers then return false or 0 at once.
    if (http_) httpSetTimeout(http_, kAnswerTimeoutSeconds, GiveUp, nullptr);
  }
  ~CupsConnection() {
    if (http_) httpClose(http_);
  }
  CupsConnection(const CupsConnection&) = delete;
  CupsConnection& operator=(const CupsConnection&) = delete;

  http_t* get() const { return http_; }

 private:
  // Called when a request has waited kAnswerTimeoutSeconds: 0 abandons it.
  static int GiveUp(http_t*, void*) { return 0; }

  http_t* http_;
};

int DotsPerInch(int value, ipp_res_t units) {
  // Rounds per-centimetre values to the nearest inch value, for example 118 dots/cm gives (29972 +
  // 50) / 100 = 300.
  return units == IPP_RES_PER_CM ? (value * 254 + 50) / 100 : value;
}

}  // namespace

bool CupsAnswers() {
  CupsConnection connection;
  if (!connection.get()) return false;
  // Any reply, even "no default printer", shows that the scheduler is alive.
  ipp_t* response = cupsDoRequest(connection.get(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
  const bool answered = response != nullptr || cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
  ippDelete(response);
  return answered;
}

int CupsDefaultResolution(const std::string& queue) {
  CupsConnection connection;
  if (!connection.get()) return 0;
  // Qt names a queue's saved instance "queue/instance".
  const std::size_t slash = queue.find('/');
  const std::string name = queue.substr(0, slash);
  // A name without a slash asks for no instance.
  const std::string instance = slash == std::string::npos ? std::string() : queue.substr(slash + 1);
  cups_dest_t* dest =
      cupsGetNamedDest(connection.get(), name.c_str(), instance.empty() ? nullptr : instance.c_str());
  if (!dest) return 0;
  int dpi = 0;
  if (cups_dinfo_t* info = cupsCopyDestInfo(connection.get(), dest)) {
    if (ipp_attribute_t* attr = cupsFindDestDefault(connection.get(), dest, info, "printer-resolution")) {
      int y = 0;
      ipp_res_t units = IPP_RES_PER_INCH;
      dpi = DotsPerInch(ippGetResolution(attr, 0, &y, &units), units);
    }
    cupsFreeDestInfo(info);
  }
  cupsFreeDests(1, dest);
  // A reported value of zero or below is given as 0.
  return dpi > 0 ? dpi : 0;
}
