// Debug switches: values under "Software\Quillon\Debug" in the current user's registry
// hive, with the machine's hive as the fallback, and the exception-log switch that the
// program reads from there once, while it starts.
#pragma once

#include <string>

// True when the switch `name` is on. The value is read into a 4-byte buffer and the
// switch is on when the first byte of its data is not zero, whatever the value's type.
// The user's hive decides whenever the value can be read there (also when it says
// off); the machine's hive is asked only when the user's key cannot be opened or the
// value cannot be read from it (missing, or longer than 4 bytes). A value with no data
// at all counts as off and still decides. Never raises.
bool DebugOption(const std::string& name);

// Sets the exception-log switch from DebugOption("ExceptionLogging"). Only the first
// call reads the registry; later calls do nothing, so the value holds for the whole run.
void InitialiseLogSwitch();

// The exception-log switch: false until InitialiseLogSwitch has run.
bool ExceptionLoggingOn();

// Tests replace the start-up value with this; the program itself never calls it.
void SetExceptionLoggingForTesting(bool on);
