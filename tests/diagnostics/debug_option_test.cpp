// The debug switch read through real registry files in temporary XDG folders.
#include <gtest/gtest.h>

#include "diagnostics/uQuillon.h"
#include "support/Files.h"
#include "support/RegistryScratch.h"

namespace {

constexpr const char* kOn = "\"ExceptionLogging\"=dword:00000001";
constexpr const char* kOff = "\"ExceptionLogging\"=dword:00000000";

struct SwitchCase {
  const char* name;
  const char* user;     // lines under the user's Debug key; null: no user hive
  const char* machine;  // lines under the machine's Debug key; null: no machine hive
  bool expected;
};

const SwitchCase kCases[] = {
    {"NeitherHive", nullptr, nullptr, false},
    {"UserOne", kOn, nullptr, true},
    {"UserZeroBeatsMachineOne", kOff, kOn, false},
    {"UserMissingMachineOne", nullptr, kOn, true},
    {"UserKeyWithoutValueMachineOne", "\"Other\"=dword:00000001", kOn, true},
    {"UserMissingMachineZero", nullptr, kOff, false},
    {"Number256IsOff", "\"ExceptionLogging\"=dword:00000100", kOn, false},
    {"Number257IsOn", "\"ExceptionLogging\"=dword:00000101", nullptr, true},
    {"OneCharacterStringIsOn", "\"ExceptionLogging\"=\"x\"", nullptr, true},
    {"StringZeroIsOn", "\"ExceptionLogging\"=\"0\"", kOff, true},
    {"EmptyStringIsOff", "\"ExceptionLogging\"=\"\"", kOn, false},
    {"ThreeCharacterStringFits", "\"ExceptionLogging\"=\"abc\"", nullptr, true},
    {"FiveByteStringLetsMachineDecide", "\"ExceptionLogging\"=\"abcd\"", kOn, true},
    {"FiveBytesLetMachineDecideOn", "\"ExceptionLogging\"=hex:01,00,00,00,00", kOn, true},
    {"FiveBytesLetMachineDecideOff", "\"ExceptionLogging\"=hex:01,00,00,00,00", kOff, false},
    {"FiveBytesAndNoMachineIsOff", "\"ExceptionLogging\"=hex:01,00,00,00,00", nullptr, false},
    {"TypeIsNotLookedAt", "\"ExceptionLogging\"=hex(0):07", nullptr, true},
    {"FirstByteOnlyCounts", "\"ExceptionLogging\"=hex:00,01,01,01", kOn, false},
    // No data at all: read successfully, the switch is off and the machine is not asked.
    {"EmptyDataIsOffAndDecides", "\"ExceptionLogging\"=hex:", kOn, false},
    {"ValueNamesIgnoreCase", "\"exceptionlogging\"=dword:00000001", nullptr, true},
};

class DebugOptionTest : public testing::TestWithParam<SwitchCase> {
 protected:
  RegistryScratch hives_;
};

TEST_P(DebugOptionTest, ReadsUserThenMachine) {
  hives_.SetUserDebugValues(GetParam().user);
  hives_.SetMachineDebugValues(GetParam().machine);
  EXPECT_EQ(DebugOption("ExceptionLogging"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DebugOptionTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SwitchCase>& info) {
                           return std::string(info.param.name);
                         });

#ifndef _WIN32
// The Linux store's own failure: a hive file that cannot be parsed.
TEST(DebugOption, UnparsableUserHiveCountsAsMissing) {
  RegistryScratch hives;
  hives.SetMachineDebugValues(kOn);
  WriteFile(hives.UserFile(), "this is not a registry file\n[[[");
  EXPECT_TRUE(DebugOption("ExceptionLogging"));
}
#endif

TEST(DebugOption, OtherSwitchNamesAreTheirOwn) {
  RegistryScratch hives;
  hives.SetUserDebugValues("\"Tracing\"=dword:00000001\r\n\"ExceptionLogging\"=dword:00000000");
  EXPECT_TRUE(DebugOption("Tracing"));
  EXPECT_FALSE(DebugOption("ExceptionLogging"));
}

// The log switch is read once, at start-up, and a later change of the registry does
// not reach it. This is the only test in this program that initialises the switch.
TEST(LogSwitch, IsReadOnceAndKept) {
  RegistryScratch hives;
  hives.SetUserDebugValues(kOn);
  EXPECT_FALSE(ExceptionLoggingOn());
  InitialiseLogSwitch();
  EXPECT_TRUE(ExceptionLoggingOn());
  hives.SetUserDebugValues(kOff);
  InitialiseLogSwitch();
  EXPECT_TRUE(ExceptionLoggingOn());
}

}  // namespace
