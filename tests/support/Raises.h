// Checks that an action raises exactly the exception class E with a message that
// matches: the message itself, or any gmock string matcher (HasSubstr, MatchesRegex).
//
//   EXPECT_TRUE(Raises<EPrinter>([&] { Printer().BeginDoc(); }, "Printing in progress"));
//
// A failure says what happened instead: nothing raised, another class, another message.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/Exceptions.h"

template <class E>
testing::AssertionResult Raises(const std::function<void()>& action,
                                const testing::Matcher<const std::string&>& message) {
  static_assert(std::is_base_of_v<Exception, E>, "Raises checks the program's own exception classes");
  const std::string expected = E("").ClassName();
  std::ostringstream wanted;
  message.DescribeTo(&wanted);
  try {
    action();
  } catch (const Exception& e) {
    if (typeid(e) != typeid(E))
      return testing::AssertionFailure() << "raised " << e.ClassName() << " \"" << e.Message() << "\", not "
                                         << expected;
    testing::StringMatchResultListener why;
    if (message.MatchAndExplain(e.Message(), &why)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "raised " << expected << " \"" << e.Message() << "\", whose message "
                                       << "should " << wanted.str() << " " << why.str();
  }
  return testing::AssertionFailure() << "raised nothing; expected " << expected << " whose message should "
                                     << wanted.str();
}
