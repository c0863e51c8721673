// The program has no console: whatever the locale, a run writes nothing on its
// standard output or error. A locale name that fontconfig cannot read as a language
// tag once made it print "Fontconfig warning: ignoring ...: not a valid language tag".
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "support/Installation.h"

namespace {

// Starts the run with its standard output and error going into `file`.
pid_t StartInto(const Installation& sandbox, const Installation::Environment& environment,
                const std::filesystem::path& file) {
  const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int saved_out = dup(1), saved_err = dup(2);
  dup2(out, 1);
  dup2(out, 2);
  const pid_t child = sandbox.Start({"x"}, environment);
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  close(out);
  return child;
}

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
    EXPECT_EQ(Installation::Wait(StartInto(sandbox, environment, console)), 0);
    EXPECT_EQ(ReadFile(console), "");
    EXPECT_EQ(sandbox.PdfFiles(), std::set<std::string>{"Varnholt.pdf"});
  }
}

}  // namespace
