// The registry calls and TRegistry over hive files written by hand and by the store.
#include "platform/Registry.h"
#include "support/Raises.h"
#include "support/ScopedEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/posix/RegistryFile.h"
#include "support/RegistryScratch.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Result of Query: error is the code of the first call that failed, and type and data stay 0 and
// empty when the open or the size query fails.
struct Read {
  long error;
  unsigned type = 0;
  Bytes data;
};

// Opens root\key for reading, reads the whole value and closes the key.
Read Query(HKEY root, const char* key, const char* name) {
  HKEY handle = nullptr;
  const long open = RegOpenKeyExA(root, key, 0, KEY_READ, &handle);
  if (open != ERROR_SUCCESS) return {open, 0, {}};
  Read result{ERROR_SUCCESS, 0, {}};
  // The first RegQueryValueExA passes no buffer, so only the size is reported; the vector is then
  // sized to it for the second call.
  unsigned size = 0;
  result.error = RegQueryValueExA(handle, name, nullptr, &result.type, nullptr, &size);
  if (result.error == ERROR_SUCCESS) {
    result.data.resize(size);
    result.error = RegQueryValueExA(handle, name, nullptr, &result.type, result.data.data(), &size);
    // Trims the vector to the size the second call reports, so data holds exactly the bytes
    // returned.
    result.data.resize(size);
  }
  RegCloseKey(handle);
  return result;
}

// Creates every missing key on the path, or opens the existing one, with full access and writes
// one value; a failing create returns its code without writing anything.
long Set(HKEY root, const char* key, const char* name, unsigned type, const Bytes& data) {
  HKEY handle = nullptr;
  long error = RegCreateKeyExA(root, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &handle, nullptr);
  if (error != ERROR_SUCCESS) return error;
  error = RegSetValueExA(handle, name, 0, type, data.data(), static_cast<unsigned>(data.size()));
  RegCloseKey(handle);
  return error;
}

// Each test gets its own RegistryScratch, whose hive files the registry calls below read and
// write.
class RegistryTest : public ::testing::Test {
 protected:
  RegistryScratch scratch;
};

// ---- hand-written files ----

const char* const kHandWritten =
    "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
    "\r\n"
    "; settings written by an administrator\r\n"
    "[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\r\n"
    "\"Printer\"=\"Laser \\\"A\\\" \\\\\\\\server\"\r\n"
    "\"Copies\"=dword:00000002\r\n"
    "@=\"default\"\r\n"
    "  \"Blob\" = hex:01,02,03,\\\r\n"
    "    04,05\r\n"
    "\"Path\"=hex(2):25,00,50,00,41,00,54,00,48,00,25,00,00,00\r\n"
    "\"List\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
    "\"Big\"=hex(b):08,07,06,05,04,03,02,01\r\n"
    "\"Odd\"=hex(100):ff\r\n"
    "\"Empty\"=hex:\r\n"
    "\"Greeting\"=\"Grüße € Ж\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Quillon\\Debug]\n"
    "\"ExceptionLogging\"=dword:1\n";

// One expected value of the hand-written Kestrin key: its name, registry type and exact bytes.
struct ValueCase {
  const char* name;
  unsigned type;
  Bytes data;
};

TEST_F(RegistryTest, ReadsEveryValueFormOfAHandWrittenFile) {
  scratch.WriteUser(kHandWritten);
  // Quoted strings come back with their escapes resolved and a terminating zero added, and the
  // continued Blob line joins into five bytes. The two-byte characters of hex(2) and hex(7) come
  // back one byte each, so the ten file bytes of List read as a, 0, b, 0, 0. An unknown type such
  // as hex(100) keeps its number, and hex: with nothing after it is an empty binary value.
  const ValueCase cases[] = {
      {"Printer", REG_SZ, B(std::string("Laser \"A\" \\\\server") + '\0')},
      {"Copies", REG_DWORD, {2, 0, 0, 0}},
      {"", REG_SZ, B(std::string("default") + '\0')},
      {"Blob", REG_BINARY, {1, 2, 3, 4, 5}},
      {"Path", REG_EXPAND_SZ, B(std::string("%PATH%") + '\0')},
      {"List", REG_MULTI_SZ, B(std::string("a\0b\0\0", 5))},
      {"Big", REG_QWORD, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"Odd", 0x100, {0xFF}},
      {"Empty", REG_BINARY, {}},
      {"Greeting", REG_SZ, B(std::string("Gr\xFC\xDF" "e \x80 ?") + '\0')},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = Query(HKEY_CURRENT_USER, "Software\\Quillon\\Kestrin", c.name);
    ASSERT_EQ(read.error, ERROR_SUCCESS);
    EXPECT_EQ(read.type, c.type);
    EXPECT_EQ(read.data, c.data);
  }
  // The Debug key uses LF line ends after CRLF lines and the short form dword:1, which still reads
  // as four little-endian bytes.
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Quillon\\Debug", "ExceptionLogging").data, (Bytes{1, 0, 0, 0}));
}

TEST_F(RegistryTest, NamesAreCaseInsensitive) {
  scratch.WriteUser(kHandWritten);
  // Key path and value name match whatever their case.
  const Read read = Query(HKEY_CURRENT_USER, "SOFTWARE\\quillon\\KESTRIN", "pRINTER");
  EXPECT_EQ(read.error, ERROR_SUCCESS);
  EXPECT_EQ(read.type, REG_SZ);
}

TEST_F(RegistryTest, Regedit4FilesHoldAnsiText) {
  // A REGEDIT4 file takes its bytes as they stand: the string keeps its non-ASCII byte and the
  // hex(2) bytes are not narrowed, so 25,41,80,25,00 reads as the five bytes %, A, 0x80, %, 0.
  scratch.WriteUser(
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\n"
      "\"Printer\"=\"Dr\xFC" "cker\"\n"
      "\"Path\"=hex(2):25,41,80,25,00\n");
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Quillon\\Kestrin", "Printer").data, B(std::string("Dr\xFC" "cker") + '\0'));
  const Read path = Query(HKEY_CURRENT_USER, "Software\\Quillon\\Kestrin", "Path");
  EXPECT_EQ(path.type, REG_EXPAND_SZ);
  EXPECT_EQ(path.data, B(std::string("%A\x80%") + '\0'));
}

TEST_F(RegistryTest, ReadsUtf16FilesAsWindowsRegeditWritesThem) {
  const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\X]\r\n\"V\"=\"ü\"\r\n";
  std::string utf16 = "\xFF\xFE";
  // Widens the UTF-8 text into UTF-16 after the FF FE mark: each ASCII byte gets a zero high byte,
  // while the two-byte UTF-8 form of ü becomes one two-byte unit and ++i skips its second byte.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "ü") == 0) {
      utf16 += std::string("\xFC\0", 2);
      ++i;
    } else {
      utf16 += text[i];
      utf16 += '\0';
    }
  }
  scratch.WriteUser(utf16);
  // The value reads back as one ANSI byte plus the terminator.
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\X", "V").data, B(std::string("\xFC") + '\0'));
}

TEST_F(RegistryTest, MissingFileKeyOrValueIsNotFound) {
  // Before any file exists a read is simply not found; afterwards a missing key, a missing value
  // and the machine hive, which has no file here, give the same code.
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Quillon\\Kestrin", "Printer").error, ERROR_FILE_NOT_FOUND);
  scratch.WriteUser(kHandWritten);
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Quillon\\Nothing", "Printer").error, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Quillon\\Kestrin", "Nothing").error, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "Software\\Quillon\\Kestrin", "Printer").error, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, MachineHiveLivesUnderTheFirstConfigFolder) {
  // The machine hive is a separate file: its value is not seen under HKEY_CURRENT_USER, and a
  // write to HKEY_LOCAL_MACHINE updates SystemFile without creating the user file.
  RegistryScratch::Write(scratch.SystemFile(),
                         "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Quillon\\Debug]\n"
                         "\"ExceptionLogging\"=dword:00000001\n");
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "Software\\Quillon\\Debug", "ExceptionLogging").error, ERROR_SUCCESS);
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Quillon\\Debug", "ExceptionLogging").error, ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(Set(HKEY_LOCAL_MACHINE, "Software\\Other", "A", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  EXPECT_THAT(*RegistryScratch::Read(scratch.SystemFile()), ::testing::HasSubstr("[HKEY_LOCAL_MACHINE\\Software\\Other]"));
  EXPECT_FALSE(std::filesystem::exists(scratch.UserFile()));
}

// ---- the buffer rules of RegQueryValueExA ----

struct BufferCase {
  const char* value;    // as written in the file
  unsigned buffer;      // bytes offered
  long error;
  unsigned size_after;  // *size after the call
};

// With a four-byte buffer, data that fits is copied and size becomes its length (abc takes four
// bytes with its terminator). Data that does not fit gives ERROR_MORE_DATA and size becomes the
// length needed, e.g. 5 for abcd plus terminator and 8 for the qword. A zero-byte buffer is too
// small even for one byte.
TEST_F(RegistryTest, FourByteBufferReads) {
  const BufferCase cases[] = {
      {"dword:00000100", 4, ERROR_SUCCESS, 4},
      {"hex:01,02", 4, ERROR_SUCCESS, 2},
      {"hex:", 4, ERROR_SUCCESS, 0},
      {"hex:01,02,03,04,05", 4, ERROR_MORE_DATA, 5},
      {"\"abc\"", 4, ERROR_SUCCESS, 4},
      {"\"abcd\"", 4, ERROR_MORE_DATA, 5},
      {"hex(b):01,00,00,00,00,00,00,00", 4, ERROR_MORE_DATA, 8},
      {"hex:01", 0, ERROR_MORE_DATA, 1},
  };
  for (const BufferCase& c : cases) {
    SCOPED_TRACE(c.value);
    // The hive is rewritten for each case with only the value under test.
    scratch.WriteUser(std::string("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quillon\\Debug]\n"
                                  "\"ExceptionLogging\"=") + c.value + "\n");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Quillon\\Debug", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    // 0xEE marks bytes the call has not touched, so a failed read can be checked for leaving the
    // buffer alone.
    unsigned char buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    unsigned size = c.buffer;
    // The type pointer is null here, so the call must work without reporting the type.
    EXPECT_EQ(RegQueryValueExA(key, "ExceptionLogging", nullptr, nullptr, buffer, &size), c.error);
    EXPECT_EQ(size, c.size_after);
    if (c.error == ERROR_MORE_DATA) {
      EXPECT_EQ(buffer[0], 0xEE) << "a failed read leaves the buffer alone";
    }
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  }
}

// Rights are checked per handle: a handle opened with KEY_SET_VALUE cannot query, and one opened
// with KEY_READ cannot set.
TEST_F(RegistryTest, QueryNeedsQueryAccessAndSetNeedsSetAccess) {
  scratch.WriteUser(kHandWritten);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Quillon\\Kestrin", 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
  unsigned size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Copies", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Quillon\\Kestrin", 0, KEY_READ, &key), ERROR_SUCCESS);
  const unsigned char one[4] = {1, 0, 0, 0};
  EXPECT_EQ(RegSetValueExA(key, "Copies", 0, REG_DWORD, one, 4), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
}

TEST_F(RegistryTest, SubkeyPathsWithEmptyNamesAreRefused) {
  scratch.WriteUser(kHandWritten);
  HKEY key = nullptr;
  // A leading or doubled backslash makes an empty key name and is refused, while a single trailing
  // backslash is accepted and opens Software.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\\\Quillon", 0, KEY_READ, &key), ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // Closing a null handle reports an invalid handle.
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
}

// ---- files that cannot be parsed ----

TEST_F(RegistryTest, UnparseableFileIsNeitherOpenedNorOverwritten) {
  const std::string header = "Windows Registry Editor Version 5.00\n\n";
  const std::string key = "[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\n";
  // Covers a wrong or missing header, the deletion forms [- and =-, a backslash before an ordinary
  // letter, an unterminated string, dwords too long or empty, bad hex digits or type numbers, a
  // continuation with no next line, a value before any key, empty or unclosed key names, an
  // unquoted name and a 256-character key name, among others.
  const std::string broken[] = {
      "REGEDIT5\n" + key,
      key + "\"Copies\"=dword:2\n",
      header + "[-HKEY_CURRENT_USER\\Software\\Quillon]\n",
      header + key + "\"Printer\"=-\n",
      header + key + "\"Printer\"=\"C:\\Temp\"\n",
      header + key + "\"Printer\"=\"unterminated\n",
      header + key + "\"Copies\"=dword:123456789\n",
      header + key + "\"Copies\"=dword:\n",
      header + key + "\"Blob\"=hex:01,zz\n",
      header + key + "\"Blob\"=hex(1g):00\n",
      header + key + "\"Blob\"=hex:01,\\\n",
      header + "\"Orphan\"=dword:1\n" + key,
      header + "[HKEY_CURRENT_USER\\\\Software]\n",
      header + "[HKEY_CURRENT_USER\\Software\\]\n",
      header + "[HKEY_CURRENT_USER\\Software\n",
      header + key + "\"Printer\"=\"\xC3\x28\"\n",
      header + key + "Printer=\"x\"\n",
      header + "[HKEY_CURRENT_USER\\" + std::string(256, 'k') + "]\n",
      std::string("\xFF\xFE\x00\xD8", 4),
  };
  // For each broken file the whole hive is refused with ERROR_BADDB, both when opening any key and
  // when writing, and the write leaves the file byte for byte as it was.
  for (const std::string& text : broken) {
    SCOPED_TRACE(text);
    scratch.WriteUser(text);
    HKEY handle = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &handle), ERROR_BADDB);
    EXPECT_EQ(Set(HKEY_CURRENT_USER, "Software\\Quillon\\Kestrin", "Copies", REG_DWORD, {1, 0, 0, 0}), ERROR_BADDB);
    EXPECT_EQ(*scratch.ReadUser(), text);
  }
}

// 512 nested k keys below the root still parse; one level more makes the whole file refused, so
// even the shallow key k can no longer be opened.
TEST_F(RegistryTest, KeysNestedDeeperThanTheLimitAreRefused) {
  std::string path = "HKEY_CURRENT_USER";
  for (int i = 0; i < 512; ++i) path += "\\k";
  scratch.WriteUser("Windows Registry Editor Version 5.00\n\n[" + path + "]\n");
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "k\\k", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  scratch.WriteUser("Windows Registry Editor Version 5.00\n\n[" + path + "\\k]\n");
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "k", 0, KEY_READ, &key), ERROR_BADDB);
}

// ---- permissions ----

TEST_F(RegistryTest, UnreadableFileRefusesAccess) {
  scratch.WriteUser(kHandWritten);
  // The file is given to root with mode 0600; the chown result is not checked.
  chmod(scratch.UserFile().c_str(), 0600);
  chown(scratch.UserFile().c_str(), 0, 0);
  const std::string before = *scratch.ReadUser();
  // A process that is not root cannot hand the file to root, so mode 0 takes away access instead.
  if (geteuid() != 0) chmod(scratch.UserFile().c_str(), 0);
  // The open and the write must both be refused inside AsUnprivileged for the lambda to return
  // true.
  EXPECT_TRUE(scratch.AsUnprivileged([] {
    HKEY key = nullptr;
    return RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key) == ERROR_ACCESS_DENIED &&
           Set(HKEY_CURRENT_USER, "Software\\X", "A", REG_DWORD, {1, 0, 0, 0}) == ERROR_ACCESS_DENIED;
  }));
  // Mode 0600 is restored so the test can read the file and compare it with what it held before.
  chmod(scratch.UserFile().c_str(), 0600);
  EXPECT_EQ(*scratch.ReadUser(), before);
}

// A mode 0444 hive refuses an open that asks for KEY_ALL_ACCESS but still lets KEY_READ open the
// key.
TEST_F(RegistryTest, ReadOnlyFileOpensForReadingOnly) {
  scratch.WriteUser(kHandWritten);
  chmod(scratch.UserFile().c_str(), 0444);
  EXPECT_TRUE(scratch.AsUnprivileged([] {
    HKEY key = nullptr;
    const bool write_refused =
        RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Quillon\\Kestrin", 0, KEY_ALL_ACCESS, &key) == ERROR_ACCESS_DENIED;
    const bool read_allowed =
        RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Quillon\\Kestrin", 0, KEY_READ, &key) == ERROR_SUCCESS;
    RegCloseKey(key);
    return write_refused && read_allowed;
  }));
}

// ---- writing ----

struct RoundTripCase {
  const char* name;
  unsigned type;
  Bytes data;
};

TEST_F(RegistryTest, EveryValueTypeReadsBackByteForByte) {
  Bytes long_binary;
  // 300 bytes counting 0 to 255 and then, through the cast, wrapping to 0 to 43.
  for (int i = 0; i < 300; ++i) long_binary.push_back(static_cast<unsigned char>(i));
  // Besides the usual forms, several cases hold data that does not match their type: a string with
  // no terminator, with two zeros or with no bytes, a three-byte dword, type 5 and an arbitrary
  // type number. All must come back unchanged, with their type.
  const RoundTripCase cases[] = {
      {"Printer", REG_SZ, B(std::string("HP LaserJet \"4\" \\\\srv\\q") + '\0')},
      {"Ansi", REG_SZ, B(std::string("\x80\x81\x8D\x8F\x90\x9D\xA0\xFF ok") + '\0')},
      {"Empty string", REG_SZ, {0}},
      {"No terminator", REG_SZ, B("abc")},
      {"Two zeros", REG_SZ, B(std::string("a\0b\0", 4))},
      {"Line break", REG_SZ, B(std::string("a\r\nb") + '\0')},
      {"Zero length", REG_SZ, {}},
      {"Expand", REG_EXPAND_SZ, B(std::string("%HOME%\\x") + '\0')},
      {"Multi", REG_MULTI_SZ, B(std::string("one\0two\0\0", 9))},
      {"Dword", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"Short dword", REG_DWORD, {1, 2, 3}},
      {"Binary", REG_BINARY, long_binary},
      {"Empty binary", REG_BINARY, {}},
      {"Qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"None", REG_NONE, {9}},
      {"Big endian", 5, {0, 0, 0, 1}},
      {"Odd type", 0x12345678, {0xAB}},
      {"", REG_SZ, B(std::string("default") + '\0')},
      {"Quote \" and \\ and \xE9", REG_DWORD, {7, 0, 0, 0}},
  };
  // Every value is written before any is read, so each later write into Software\Types must keep
  // the earlier values.
  for (const RoundTripCase& c : cases) ASSERT_EQ(Set(HKEY_CURRENT_USER, "Software\\Types", c.name, c.type, c.data), ERROR_SUCCESS) << c.name;
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = Query(HKEY_CURRENT_USER, "Software\\Types", c.name);
    ASSERT_EQ(read.error, ERROR_SUCCESS);
    EXPECT_EQ(read.type, c.type);
    EXPECT_EQ(read.data, c.data);
  }
  // What an administrator reads: the common forms stay readable.
  const std::string text = *scratch.ReadUser();
  // The file uses LF line ends; quotes and backslashes in strings are escaped, dwords are written
  // as dword: with eight hex digits, the default value as @, a qword as hex(b), and the name's
  // non-ASCII byte appears in the file as two bytes.
  EXPECT_THAT(text, ::testing::StartsWith("Windows Registry Editor Version 5.00\n\n"));
  EXPECT_THAT(text, ::testing::HasSubstr("\"Printer\"=\"HP LaserJet \\\"4\\\" \\\\\\\\srv\\\\q\"\n"));
  EXPECT_THAT(text, ::testing::HasSubstr("\"Dword\"=dword:ffffffff\n"));
  EXPECT_THAT(text, ::testing::HasSubstr("@=\"default\"\n"));
  EXPECT_THAT(text, ::testing::HasSubstr("\"Qword\"=hex(b):01,02,03,04,05,06,07,08\n"));
  EXPECT_THAT(text, ::testing::HasSubstr("\"Quote \\\" and \\\\ and \xC3\xA9\"=dword:00000007\n"));
}

TEST_F(RegistryTest, WritingKeepsOtherKeysAndTheSpellingOfNames) {
  scratch.WriteUser(kHandWritten);
  // Writing through an uppercase path and name updates the existing Copies value and keeps its
  // spelling from the file, so no uppercase COPIES may appear.
  ASSERT_EQ(Set(HKEY_CURRENT_USER, "SOFTWARE\\QUILLON\\KESTRIN", "COPIES", REG_DWORD, {3, 0, 0, 0}), ERROR_SUCCESS);
  ASSERT_EQ(Set(HKEY_CURRENT_USER, "Software\\NewKey", "A", REG_SZ, B(std::string("x") + '\0')), ERROR_SUCCESS);
  const std::string text = *scratch.ReadUser();
  EXPECT_THAT(text, ::testing::HasSubstr("[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\n"));
  EXPECT_THAT(text, ::testing::HasSubstr("\"Copies\"=dword:00000003\n"));
  EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("COPIES")));
  EXPECT_THAT(text, ::testing::HasSubstr("[HKEY_CURRENT_USER\\Software\\NewKey]\n"));
  // The untouched Debug key and the Big value of the rewritten key survive the write.
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Quillon\\Debug", "ExceptionLogging").data, (Bytes{1, 0, 0, 0}));
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Quillon\\Kestrin", "Big").data, (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST_F(RegistryTest, CreateReportsWhetherTheKeyIsNew) {
  HKEY key = nullptr;
  unsigned disposition = 0;
  // The first create makes Software\A\B and reports it as new.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\A\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(key);
  const std::string after_first = *scratch.ReadUser();
  // The same path in other case opens the existing key and leaves the file exactly as it was.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "software\\a\\b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(key);
  EXPECT_EQ(*scratch.ReadUser(), after_first);
  // A hive holding one empty key is the header, a blank line, the key line and one blank line
  // after it.
  EXPECT_EQ(after_first, "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\A\\B]\n\n");
}

// The write goes through the link into the real file under dotfiles, and the link stays a link
// rather than being replaced by a regular file.
TEST_F(RegistryTest, SymbolicLinkToTheHiveIsFollowed) {
  const std::string real = (scratch.Root() / "dotfiles/user.reg").string();
  RegistryScratch::Write(real, kHandWritten);
  std::filesystem::create_directories(std::filesystem::path(scratch.UserFile()).parent_path());
  std::filesystem::create_symlink(real, scratch.UserFile());
  ASSERT_EQ(Set(HKEY_CURRENT_USER, "Software\\Quillon\\Kestrin", "Copies", REG_DWORD, {9, 0, 0, 0}), ERROR_SUCCESS);
  EXPECT_TRUE(std::filesystem::is_symlink(scratch.UserFile()));
  EXPECT_THAT(*RegistryScratch::Read(real), ::testing::HasSubstr("\"Copies\"=dword:00000009"));
}

// The written file takes over mode 0640 of the file it replaces.
TEST_F(RegistryTest, ReplacedFileKeepsItsPermissions) {
  scratch.WriteUser(kHandWritten);
  chmod(scratch.UserFile().c_str(), 0640);
  ASSERT_EQ(Set(HKEY_CURRENT_USER, "Software\\X", "A", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
  struct stat info {};
  stat(scratch.UserFile().c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// A write that dies between writing the new file and renaming it leaves the old file
// as it was.
TEST_F(RegistryTest, CrashBeforeRenameLeavesTheOldFileIntact) {
  scratch.WriteUser(kHandWritten);
  // EXPECT_EXIT runs the block in a child process; the hook ends it with code 7 when the rename is
  // about to happen, and the _exit(0) after Set makes the test fail if the hook is never reached.
  EXPECT_EXIT(
      {
        SetHiveRenameHook([](const std::string&) { _exit(7); });
        Set(HKEY_CURRENT_USER, "Software\\Quillon\\Kestrin", "Copies", REG_DWORD, {5, 0, 0, 0});
        _exit(0);
      },
      ::testing::ExitedWithCode(7), "");
  // Back in the parent the file is untouched, Copies still reads 2, and a new write succeeds after
  // the interrupted one.
  EXPECT_EQ(*scratch.ReadUser(), kHandWritten);
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Quillon\\Kestrin", "Copies").data, (Bytes{2, 0, 0, 0}));
  ASSERT_EQ(Set(HKEY_CURRENT_USER, "Software\\Quillon\\Kestrin", "Copies", REG_DWORD, {6, 0, 0, 0}), ERROR_SUCCESS);
  EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Quillon\\Kestrin", "Copies").data, (Bytes{6, 0, 0, 0}));
}

// The key and the values that writer `w` of the test below writes.
std::string WriterKey(int w) {
  std::string key = "Software\\Writer";
  key += std::to_string(w);
  return key;
}
// For example writer 1, value 7 is named w1_7 under Software\Writer1.
std::string WriterValueName(int w, int i) {
  std::string name = "w";
  name += std::to_string(w);
  name += '_';
  name += std::to_string(i);
  return name;
}

// Three processes each write thirty values into their own key of the same hive file at the same
// time; a write that rewrote the file from an outdated copy would drop the other writers' values,
// which the checks after all children end would catch.
TEST_F(RegistryTest, TwoWritersNeverLoseEachOthersValues) {
  constexpr int kWriters = 3, kValues = 30;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t child = fork();
    if (child == 0) {
      bool ok = true;
      for (int i = 0; i < kValues; ++i) {
        // Once a Set fails, && skips the remaining writes and the child exits with 1.
        ok = ok && Set(HKEY_CURRENT_USER, WriterKey(w).c_str(), WriterValueName(w, i).c_str(), REG_DWORD,
                       {static_cast<unsigned char>(i), 0, 0, 0}) == ERROR_SUCCESS;
      }
      // _exit ends the child without running atexit handlers or static destructors it inherited
      // from the parent.
      _exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    // Each child must have exited normally with status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kValues; ++i) {
      EXPECT_EQ(Query(HKEY_CURRENT_USER, WriterKey(w).c_str(), WriterValueName(w, i).c_str()).data,
                (Bytes{static_cast<unsigned char>(i), 0, 0, 0}))
          << WriterValueName(w, i);
    }
}

// A relative XDG_CONFIG_HOME is ignored in favour of HOME/.config; in XDG_CONFIG_DIRS the empty
// and relative entries are skipped and the first absolute one holds the machine hive; with it
// unset, /etc/xdg is used.
TEST_F(RegistryTest, HivePathFollowsTheEnvironment) {
  ScopedEnvironment environment;
  environment.Set("XDG_CONFIG_HOME", "relative/ignored");
  environment.Set("HOME", "/home/someone");
  EXPECT_EQ(HivePath(RegHive::CurrentUser), "/home/someone/.config/quillon/user.reg");
  environment.Set("XDG_CONFIG_DIRS", ":relative:/first:/second");
  EXPECT_EQ(HivePath(RegHive::LocalMachine), "/first/quillon/system.reg");
  environment.Unset("XDG_CONFIG_DIRS");
  EXPECT_EQ(HivePath(RegHive::LocalMachine), "/etc/xdg/quillon/system.reg");
}

// ---- TRegistry ----

class TRegistryTest : public RegistryTest {
 protected:
  // Each value serves a case of the ReadString and ReadInteger rules: empty binary and dword data,
  // a hex(1) string with a zero in the middle, dwords of two and five bytes, a digit as text, a
  // four-byte binary and a qword.
  void SetUp() override {
    scratch.WriteUser(
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\n"
        "\"Text\"=\"abc\"\n"
        "\"Expand\"=hex(2):25,00,58,00,25,00,00,00\n"
        "\"Cut\"=hex(1):61,00,00,00,62,00,00,00\n"
        "\"EmptyBinary\"=hex:\n"
        "\"EmptyDword\"=hex(4):\n"
        "\"Binary\"=hex:01,02\n"
        "\"Dword\"=dword:fffffffe\n"
        "\"ShortDword\"=hex(4):05,01\n"
        "\"LongDword\"=hex(4):01,00,00,00,00\n"
        "\"DigitText\"=\"2\"\n"
        "\"FourBinary\"=hex:02,00,00,00\n"
        "\"Qword\"=hex(b):02,00,00,00,00,00,00,00\n");
  }
};

struct ReadStringCase {
  const char* name;
  const char* result;  // null: raises
  const char* message;
};

// A missing value and empty binary or dword data read as an empty string; an expandable string
// comes back unexpanded; Cut stops at its first zero, giving a; non-empty binary or dword data
// raises with the value's name.
TEST_F(TRegistryTest, ReadStringRules) {
  const ReadStringCase cases[] = {
      {"Missing", "", nullptr},
      {"EmptyBinary", "", nullptr},
      {"EmptyDword", "", nullptr},
      {"Text", "abc", nullptr},
      {"Expand", "%X%", nullptr},
      {"Cut", "a", nullptr},
      {"Binary", nullptr, "Invalid data type for 'Binary'"},
      {"Dword", nullptr, "Invalid data type for 'Dword'"},
  };
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\Quillon\\Kestrin"));
  for (const ReadStringCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.result) {
      EXPECT_EQ(registry.ReadString(c.name), c.result);
    } else {
      EXPECT_TRUE(Raises<ERegistryException>([&] { registry.ReadString(c.name); }, c.message));
    }
  }
}

struct ReadIntegerCase {
  const char* name;
  int result;
  const char* message;  // null: reads result
};

// fffffffe reads as -2, the two bytes 05,01 read little-endian as 0x105, and empty dword data
// reads 0. A missing value and data longer than four bytes fail to be read, while text, even a
// digit, and binary data, even of four bytes, raise for their type.
TEST_F(TRegistryTest, ReadIntegerRules) {
  const ReadIntegerCase cases[] = {
      {"Dword", -2, nullptr},
      {"ShortDword", 0x105, nullptr},
      {"EmptyDword", 0, nullptr},
      {"Missing", 0, "Failed to get data for 'Missing'"},
      {"LongDword", 0, "Failed to get data for 'LongDword'"},
      {"Qword", 0, "Failed to get data for 'Qword'"},
      {"DigitText", 0, "Invalid data type for 'DigitText'"},
      {"FourBinary", 0, "Invalid data type for 'FourBinary'"},
      {"EmptyBinary", 0, "Invalid data type for 'EmptyBinary'"},
  };
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\Quillon\\Kestrin"));
  for (const ReadIntegerCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.message) {
      EXPECT_EQ(registry.ReadInteger(c.name), c.result);
      continue;
    }
    EXPECT_TRUE(Raises<ERegistryException>([&] { registry.ReadInteger(c.name); }, c.message));
  }
}

// Relative opens go below the current key, so after Quillon an open of Software looks for
// Software\Quillon\Software and fails; a leading backslash starts again from the root key, and
// CurrentPath holds the path without it.
TEST_F(TRegistryTest, LeadingBackslashStartsAtTheRootKey) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("Software", false));
  ASSERT_TRUE(registry.OpenKey("Quillon", false));
  EXPECT_EQ(registry.CurrentPath(), "Software\\Quillon");
  EXPECT_FALSE(registry.OpenKey("Software", false)) << "relative to Software\\Quillon";
  ASSERT_TRUE(registry.OpenKey("\\Software\\Quillon\\Kestrin", false));
  EXPECT_EQ(registry.CurrentPath(), "Software\\Quillon\\Kestrin");
  EXPECT_EQ(registry.ReadString("Text"), "abc");
  ASSERT_TRUE(registry.OpenKey("\\Software", false));
  EXPECT_EQ(registry.CurrentPath(), "Software");
}

TEST_F(TRegistryTest, OpenKeyCreatesWhenAllowed) {
  TRegistry registry;
  // When creation is not allowed a missing key fails and LastError gives ERROR_FILE_NOT_FOUND;
  // with true, every missing level is created.
  EXPECT_FALSE(registry.OpenKey("\\Software\\New\\Deep", false));
  EXPECT_EQ(registry.LastError(), ERROR_FILE_NOT_FOUND);
  ASSERT_TRUE(registry.OpenKey("\\Software\\New\\Deep", true));
  registry.WriteString("S", "text");
  registry.WriteInteger("I", -5);
  registry.CloseKey();
  ASSERT_TRUE(registry.OpenKeyReadOnly("\\software\\new\\deep"));
  EXPECT_EQ(registry.ReadString("S"), "text");
  EXPECT_EQ(registry.ReadInteger("I"), -5);
  // ValueExists ignores case; the size of S is its four characters plus the terminator.
  EXPECT_TRUE(registry.ValueExists("s"));
  EXPECT_FALSE(registry.ValueExists("T"));
  EXPECT_EQ(registry.GetDataSize("S"), 5);
  EXPECT_EQ(registry.GetDataType("I"), rdInteger);
}

TEST_F(TRegistryTest, RefusedWritesRaise) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\Quillon\\Kestrin"));
  // A key opened read-only makes writes raise with the value's name.
  EXPECT_TRUE(Raises<ERegistryException>([&] { registry.WriteString("Printer", "x"); },
                                         "Failed to set data for 'Printer'"));
  TRegistry writer;
  ASSERT_TRUE(writer.OpenKey("\\Software\\Quillon\\Kestrin", false));
  // The writer opened its key while the hive was valid; replacing the file afterwards makes its
  // write raise and leaves the new content alone, so a write goes by the file as it is at that
  // moment.
  scratch.WriteUser("not a hive");
  EXPECT_TRUE(Raises<ERegistryException>([&] { writer.WriteInteger("Copies", 1); }, "Failed to set data for 'Copies'"));
  EXPECT_EQ(*scratch.ReadUser(), "not a hive");
}

}  // namespace
