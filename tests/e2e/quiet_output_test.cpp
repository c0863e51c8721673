// The program has no console: whatever the locale, a run writes nothing on its
// standard output or error. A locale name that fontconfig cannot read as a language
// tag once made it print "Fontconfig warning: ignoring ...: not a valid language tag".
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/Installation.h"

namespace {

TEST(QuietOutput, NoLocaleMakesARunWriteToTheConsole) {
  struct Case {
    const char* variable;
    const char* value;
  };
  const Case cases[] = {
      {"LANG", "xx_YY.UTF-8"}, {"LANG", ".UTF-8"}, {"LANG", "x_Y"}, {"LANG", "@"},
      {"LC_CTYPE", "x"},       {"LC_ALL", "x_Y.UTF-8"}, {"LANG", "C.UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
    Installation sandbox;
    sandbox.WriteJob("note.txt", UtcSeconds(2024, 6, 1), "Hello\r\n");
    const std::filesystem::path console = sandbox.Root() / "console";
    Installation::Environment environment = {sandbox.NoCupsServer(), {"LC_ALL", ""}, {"LANG", ""}, {"FC_LANG", ""}};
    environment.emplace_back(c.variable, c.value);
    EXPECT_EQ(Installation::Wait(sandbox.StartInto(console, {"x"}, environment)), 0);
    EXPECT_EQ(ReadFile(console), "");
    EXPECT_EQ(sandbox.PdfFiles(), std::set<std::string>{"Varnholt.pdf"});
  }
}

}  // namespace
