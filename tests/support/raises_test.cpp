// The test helpers that every other test leans on must fail when they should: a
// Raises that passed on anything, or an environment restorer that forgot a value,
// would let faults through silently.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/Exceptions.h"
#include "support/Raises.h"
#include "support/ScopedEnvironment.h"

namespace {

// One row of the table test: the row's label, the action Raises runs, and the verdict expected.
struct RaisesCase {
  const char* what;
  std::function<void()> action;
  bool passes;
  // In the passing row the empty string makes HasSubstr match any message.
  const char* explanation;  // part of the failure message
};

TEST(Raises, PassesOnlyOnTheExactClassWithAMatchingMessage) {
  // The failing rows cover three different causes: nothing thrown, a base class thrown instead of
  // exactly the class asked for, and the right class with another message.
  const RaisesCase cases[] = {
      {"that class and message", [] { throw EFOpenError("gone"); }, true, ""},
      {"nothing raised", [] {}, false, "raised nothing; expected EFOpenError"},
      {"a base class", [] { throw EStreamError("gone"); }, false, "raised EStreamError \"gone\", not EFOpenError"},
      {"another message", [] { throw EFOpenError("there"); }, false, "raised EFOpenError \"there\""},
  };
  for (const RaisesCase& c : cases) {
    const testing::AssertionResult result = Raises<EFOpenError>(c.action, "gone");
    // Streaming c.what names the failing row, since every row runs through the same loop.
    EXPECT_EQ(static_cast<bool>(result), c.passes) << c.what;
    EXPECT_THAT(result.message(), testing::HasSubstr(c.explanation)) << c.what;
  }
}

TEST(Raises, TakesAMatcherForTheMessage) {
  EXPECT_TRUE(Raises<EPrinter>([] { throw EPrinter("Printer is busy now"); }, testing::HasSubstr("busy")));
  EXPECT_FALSE(Raises<EPrinter>([] { throw EPrinter("Printer is idle"); }, testing::HasSubstr("busy")));
}

TEST(ScopedEnvironment, GivesEveryChangedVariableItsEarlierValueBack) {
  SetEnvironment("KESTRIN_SET_BEFORE", "before");
  UnsetEnvironment("KESTRIN_UNSET_BEFORE");
  {
    ScopedEnvironment environment;
    environment.Set("KESTRIN_SET_BEFORE", "first");
    // Setting the same name twice must still restore the value from before the first Set, "before"
    // and not "first".
    environment.Set("KESTRIN_SET_BEFORE", "second");
    environment.Set("KESTRIN_UNSET_BEFORE", "new");
    EXPECT_STREQ(std::getenv("KESTRIN_SET_BEFORE"), "second");
    environment.Unset("KESTRIN_SET_BEFORE");
    EXPECT_EQ(std::getenv("KESTRIN_SET_BEFORE"), nullptr);
  }
  EXPECT_STREQ(std::getenv("KESTRIN_SET_BEFORE"), "before");
  // A variable that was unset beforehand must end up unset again, not left holding an empty value.
  EXPECT_EQ(std::getenv("KESTRIN_UNSET_BEFORE"), nullptr);
  // Removes the variable this test created, so later tests find the environment as it was.
  UnsetEnvironment("KESTRIN_SET_BEFORE");
}

}  // namespace
