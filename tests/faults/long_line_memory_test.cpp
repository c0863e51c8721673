// A text job of one very long line, printed by the real kestrin binary under an
// address-space limit as on a machine short of memory: the line is printed whole in
// memory that follows its length. A line wider than 2^31 device units once measured as
// narrow as a page, and measuring it all at once took more memory than the limit
// allowed; either way one page was printed and the run reported success.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <set>
#include <string>

#include "support/Installation.h"
#include "support/PdfReadback.h"
#include "support/Sanitizers.h"

namespace {

// The limit under which a 50 MB line was seen printed as one page.
constexpr rlim_t kAddressSpace = rlim_t{1200} << 20;

// About `size` characters of words and single blanks, from "FIRSTWORD" to "LASTWORD".
std::string LongLine(std::size_t size) {
  const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda ";
  std::string line = "FIRSTWORD ";
  line.reserve(size + words.size());
  while (line.size() < size) line += words;
  return line + "LASTWORD";
}

// Starts a queue run of the sandbox with its address space limited to `limit`.
pid_t StartWithAddressSpace(const Installation& sandbox, rlim_t limit) {
  rlimit saved{};
  getrlimit(RLIMIT_AS, &saved);
  rlimit lowered = saved;
  lowered.rlim_cur = std::min(saved.rlim_max, limit);
  setrlimit(RLIMIT_AS, &lowered);
  const pid_t child = sandbox.Start({"x"}, {sandbox.NoCupsServer()});
  setrlimit(RLIMIT_AS, &saved);
  return child;
}

int PdfPages(const std::filesystem::path& pdf) {
  const std::string info = Shell("pdfinfo " + Quoted(pdf));
  const std::size_t at = info.find("Pages:");
  return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
}

std::string PageText(const std::filesystem::path& pdf, int page) {
  const std::string n = std::to_string(page);
  return Shell("pdftotext -f " + n + " -l " + n + " " + Quoted(pdf) + " -");
}

TEST(LongLineUnderMemoryLimit, AFiftyMegabyteLineIsPrintedWhole) {
  if (kAddressSanitizer)
    GTEST_SKIP() << "the run is limited to " << (kAddressSpace >> 20)
                 << " MiB of address space, and AddressSanitizer's shadow memory alone reserves terabytes";
  Installation sandbox;
  sandbox.StoreSettings("Print to PDF", 1);
  const std::size_t characters = 52'000'000;  // 2.6e9 device units at 600 dpi
  sandbox.WriteJob("line.txt", UtcSeconds(2024, 6, 1), LongLine(characters));

  EXPECT_EQ(Installation::Wait(StartWithAddressSpace(sandbox, kAddressSpace)), 0);
  EXPECT_EQ(sandbox.Log(), "");
  EXPECT_TRUE(sandbox.Waiting().empty());
  ASSERT_EQ(sandbox.PdfFiles(), std::set<std::string>{"Varnholt.pdf"});
  const std::filesystem::path pdf = sandbox.PdfFolder() / "Varnholt.pdf";
  // A page holds fewer than 100 lines of fewer than 100 characters.
  const int pages = PdfPages(pdf);
  EXPECT_GT(pages, static_cast<int>(characters / (100 * 100)));
  EXPECT_EQ(PageText(pdf, 1).rfind("FIRSTWORD alpha beta", 0), 0u);
  EXPECT_NE(PageText(pdf, pages).find("LASTWORD"), std::string::npos);
}

}  // namespace
