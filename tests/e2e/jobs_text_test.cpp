// Text jobs through the real kestrin binary onto the built-in "Print to PDF" printer,
// read back with poppler-utils: portrait, titled "Varnholt", the lines converted from
// code page 437, wrapped at the text area, pages broken at the form-feed lines.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/Version.h"
#include "support/Files.h"
#include "support/Installation.h"
#include "support/PdfReadback.h"

namespace {

namespace fs = std::filesystem;

class TextJobEndToEnd : public testing::Test {
 protected:
  // Runs a queue over one job file; LC_ALL picks the code pages (C: 437 and 1252).
  int PrintJob(const std::string& name, const std::string& bytes, const char* locale = "C") {
    WriteFile(sandbox_.Spool() / name, bytes);
    return sandbox_.Run({"x"}, {sandbox_.NoCupsServer(), {"LC_ALL", locale}});
  }

  std::string Pdf() const { return Quoted(sandbox_.PdfFolder() / "Varnholt.pdf"); }
  // The text of one page as pdftotext lays it out.
  std::string PageText(int page) const {
    const std::string n = std::to_string(page);
    return Shell("pdftotext -layout -f " + n + " -l " + n + " " + Pdf() + " -");
  }

  Installation sandbox_;
};

TEST_F(TextJobEndToEnd, PortraitVarnholtWithConvertedWrappedLinesAndFormFeedPages) {
  const std::string long_line(100, 'w');
  const std::string job = "Gr\x81\xE1" "e \xDA\xC4\xC4\xBF\r\n" + long_line + "\r\n\f\r\nsecond page\r\n";
  ASSERT_EQ(PrintJob("report.TXT", job), 0);
  ASSERT_EQ(FolderNames(sandbox_.PdfFolder()), std::vector<std::string>{"Varnholt.pdf"});
  EXPECT_FALSE(fs::exists(sandbox_.Spool() / "report.TXT"));

  const std::string info = Shell("pdfinfo " + Pdf());
  EXPECT_NE(info.find("Title:           Varnholt"), std::string::npos) << info;
  EXPECT_EQ(PdfInfo(sandbox_.PdfFolder() / "Varnholt.pdf", "Producer"), std::string("Kestrin ") + KestrinVersion());
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(Shell("pdffonts " + Pdf()).find("LiberationMono"), std::string::npos);

  // The text area runs from one inch to the printable area's right edge (the right
  // margin is the quarter-inch strip): 7.02 inches, 84 characters of 10 pt.
  const std::string first = PageText(1);
  EXPECT_NE(first.find("Grüße +--+"), std::string::npos) << first;
  EXPECT_NE(first.find(std::string(84, 'w') + "\n"), std::string::npos) << first;
  EXPECT_NE(first.find("\n" + std::string(16, 'w') + "\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("second"), std::string::npos);
  EXPECT_NE(PageText(2).find("second page"), std::string::npos);

  // The first line's box starts one inch (72 pt) from the left and top paper edges.
  const std::string boxes = Shell("pdftotext -bbox -f 1 -l 1 " + Pdf() + " -");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(boxes, m, std::regex(R"re(xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>Grüße)re"))) << boxes;
  EXPECT_NEAR(std::stod(m[1]), 72.0, 1.0);
  EXPECT_NEAR(std::stod(m[2]), 72.0, 3.0);
}

TEST_F(TextJobEndToEnd, CodePagesFollowTheLocale) {
  // 866 and 1251 in a Russian locale: 0x8F 0xE0 0xA8 is "При".
  ASSERT_EQ(PrintJob("ru.txt", "\x8F\xE0\xA8\r\n", "ru_RU.UTF-8"), 0);
  EXPECT_NE(PageText(1).find("При"), std::string::npos) << PageText(1);
}

TEST_F(TextJobEndToEnd, EmptyJobGivesOneEmptyPortraitPage) {
  ASSERT_EQ(PrintJob("empty.txt", ""), 0);
  const std::string info = Shell("pdfinfo " + Pdf());
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;
  EXPECT_EQ(Shell("pdftotext " + Pdf() + " - | tr -d '\\f\\n '"), "");
}

}  // namespace
