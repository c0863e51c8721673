// The stored printer choice through real hive files and the recording printer.
#include "spooler/PrinterSettings.h"
#include "support/ScopedExceptionHandler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Printers.h"
#include "platform/testing/RecordingDevice.h"
#include "platform/testing/ScriptedPrintDialog.h"
#include "support/RegistryScratch.h"

namespace {

using ::testing::HasSubstr;

// Every user file that Store writes starts with this header and its blank line, and the texts
// expected after a save compare against it character for character.
const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";
// The settings key's section line; expected saved texts are kHeader + kKey + the values, then one
// blank line that closes the section.
const std::string kKey = "[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\n";

// Each test gets a fresh RegistryScratch and a recording device listing Alpha, Beta and Gamma,
// with Beta (index 1) as default and one copy, so "nothing stored" cases expect index 1 and one
// copy.
class PrinterSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingDeviceConfig config;
    config.printers = {"Alpha", "Beta", "Gamma"};
    config.default_printer = 1;
    config.copies = 1;
    // The returned reference is kept so tests can change the device's Config or compare its Log
    // before and after a call.
    device = &InstallRecordingDevice(config);
  }
  void TearDown() override {
    // Drops any scripted dialog a test installed, then frees the printer object so the next SetUp
    // starts from a new device.
    SetPrintDialogBackend(nullptr);
    FreePrinter();
  }

  // Stores the given value lines under the settings key.
  void Store(const std::string& lines) { scratch.WriteUser(kHeader + kKey + lines); }

  // Turns a call into comparable text, "ClassName: Message" for an Exception and "" when nothing
  // is raised, so case tables can hold expected failures as plain strings; other exception types
  // are not caught and reach the test.
  static std::string RaisedBy(void (*operation)()) {
    try {
      operation();
    } catch (const Exception& e) {
      return std::string(e.ClassName()) + ": " + e.Message();
    }
    return "";
  }

  // Every file under a folder, "a/b " each, in name order.
  static std::string Entries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    // A folder that does not exist yields "", which is what the cancel test expects when nothing
    // was created; the set keeps the names sorted and unique.
    if (std::filesystem::exists(folder))
      for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (!entry.is_directory()) names.insert(std::filesystem::relative(entry.path(), folder).string());
    std::string list;
    for (const auto& name : names) list += name + " ";
    return list;
  }

  // ReadUser gives nullopt while no user file exists, so comparing it with an optional also checks
  // that no file was created.
  RegistryScratch scratch;
  RecordingDevice* device = nullptr;
};

// ---- LoadPrinterSettings ----

struct LoadCase {
  const char* what;
  std::string values;  // lines under the key
  int printer;         // the printer object's index afterwards
  int copies;          // its copy count afterwards
  // Compared with RaisedBy's text; when it is not empty, the expected printer and copies are the
  // loop's starting 0 and 7, showing that a failed load changes neither.
  const char* raised;  // empty: nothing raised
};

TEST_F(PrinterSettingsTest, LoadAppliesTheStoredChoice) {
  // Worked examples: "gAMMA" matches Gamma, giving index 2; the missing "Gone" falls back to
  // default Beta (1) while its copies still apply; dword 00010002 keeps only the low 16 bits,
  // giving 2; fffffffd reads as -3; string data is read up to its first zero.
  const LoadCase cases[] = {
      {"named printer", "\"Printer\"=\"Gamma\"\n\"Copies\"=dword:00000003\n", 2, 3, ""},
      {"other letter case", "\"Printer\"=\"gAMMA\"\n\"Copies\"=dword:00000002\n", 2, 2, ""},
      {"printer no longer installed", "\"Printer\"=\"Gone\"\n\"Copies\"=dword:00000004\n", 1, 4, ""},
      {"no Printer value", "\"Copies\"=dword:00000005\n", 1, 5, ""},
      {"empty Printer", "\"Printer\"=\"\"\n\"Copies\"=dword:00000002\n", 1, 2, ""},
      {"Printer of length 0", "\"Printer\"=hex(3):\n\"Copies\"=dword:00000002\n", 1, 2, ""},
      {"Printer as expand string", "\"Printer\"=hex(2):41,00,6c,00,70,00,68,00,61,00,00,00\n\"Copies\"=dword:2\n", 0, 2, ""},
      {"text after a zero", "\"Printer\"=hex(1):41,00,6c,00,70,00,68,00,61,00,00,00,78,00,00,00\n\"Copies\"=dword:2\n", 0, 2, ""},
      {"zero copies", "\"Printer\"=\"Alpha\"\n\"Copies\"=dword:00000000\n", 0, 0, ""},
      {"negative copies", "\"Printer\"=\"Alpha\"\n\"Copies\"=dword:fffffffd\n", 0, -3, ""},
      {"only the low 16 bits", "\"Printer\"=\"Alpha\"\n\"Copies\"=dword:00010002\n", 0, 2, ""},
      {"Copies missing", "\"Printer\"=\"Gamma\"\n", 0, 7,
       "ERegistryException: Failed to get data for 'Copies'"},
      {"Copies as text", "\"Printer\"=\"Gamma\"\n\"Copies\"=\"2\"\n", 0, 7,
       "ERegistryException: Invalid data type for 'Copies'"},
      {"Copies longer than 4 bytes", "\"Printer\"=\"Gamma\"\n\"Copies\"=hex(4):02,00,00,00,00\n", 0, 7,
       "ERegistryException: Failed to get data for 'Copies'"},
      {"Copies as 4 binary bytes", "\"Printer\"=\"Gamma\"\n\"Copies\"=hex:02,00,00,00\n", 0, 7,
       "ERegistryException: Invalid data type for 'Copies'"},
      {"Printer as number", "\"Printer\"=dword:00000001\n\"Copies\"=dword:00000002\n", 0, 7,
       "ERegistryException: Invalid data type for 'Printer'"},
  };
  for (const LoadCase& c : cases) {
    // Labels each failure with its case's name, since all cases share one test.
    SCOPED_TRACE(c.what);
    // A known starting state that a failing load must leave alone.
    Printer().SetPrinterIndex(0);
    Printer().SetCopies(7);
    Store(c.values);
    EXPECT_EQ(RaisedBy(LoadPrinterSettings), c.raised);
    EXPECT_EQ(Printer().PrinterIndex(), c.printer);
    EXPECT_EQ(Printer().Copies(), c.copies);
  }
}

TEST_F(PrinterSettingsTest, LoadWithoutAReadableKeyChangesNothing) {
  // Three keys that cannot be read: no user file, only the parent key, and a file with a line that
  // does not parse, which counts as unreadable even though a Copies value comes before it.
  const std::optional<std::string> files[] = {
      std::nullopt,                                                    // no file at all
      kHeader + "[HKEY_CURRENT_USER\\Software\\Quillon]\n",           // no key
      kHeader + "[HKEY_CURRENT_USER\\Software\\Quillon\\Kestrin]\n\"Copies\"=dword:2\nbroken\n",
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.value_or("(none)"));
    if (file) scratch.WriteUser(*file);
    Printer().SetPrinterIndex(2);
    Printer().SetCopies(6);
    // Comparing the device's log length shows the load made no call on the printer object at all,
    // not just that index and copies ended unchanged.
    const std::size_t log_size = device->Log().size();
    EXPECT_EQ(RaisedBy(LoadPrinterSettings), "");
    EXPECT_EQ(device->Log().size(), log_size) << "the printer object was touched";
    EXPECT_EQ(Printer().PrinterIndex(), 2);
    EXPECT_EQ(Printer().Copies(), 6);
    // The optional must match exactly, so a load also never creates a missing file.
    EXPECT_EQ(scratch.ReadUser(), file) << "loading never writes";
  }
}

TEST_F(PrinterSettingsTest, LoadIgnoresTheMachineHive) {
  // The values exist only in the machine hive; the result stays at SetUp's Beta (index 1) with one
  // copy.
  RegistryScratch::Write(scratch.SystemFile(), kHeader +
                                                   "[HKEY_LOCAL_MACHINE\\Software\\Quillon\\Kestrin]\n"
                                                   "\"Printer\"=\"Gamma\"\n\"Copies\"=dword:00000009\n");
  LoadPrinterSettings();
  EXPECT_EQ(Printer().PrinterIndex(), 1);
  EXPECT_EQ(Printer().Copies(), 1);
}

TEST_F(PrinterSettingsTest, LoadOfAnUnknownPrinterWithoutDefaultRaises) {
  // With no default printer, an unknown stored name has nothing to fall back to, and the printer
  // object's own EPrinter reaches the caller.
  device->Config().default_printer = -1;
  Store("\"Printer\"=\"Gone\"\n\"Copies\"=dword:00000002\n");
  EXPECT_EQ(RaisedBy(LoadPrinterSettings), "EPrinter: There is no default printer currently selected");
}

// A printing system that did not answer leaves only the built-in printers in the list.
// A queue run may still use one of those, but a stored name missing from that list may
// name a printer of the silent system, and where no name is stored the system's own
// default is wanted: either fails the start (the jobs stay) instead of taking another
// printer. Where no printing system is set up on the machine at all, the built-in
// default stands.
TEST_F(PrinterSettingsTest, StartWithoutAnAnswerFromThePrintingSystemTakesNoOtherPrinter) {
  // The text the device reports for names outside its list; the expected EPrinterUnavailable
  // message carries it unchanged.
  const std::string unreachable = "The print server 192.0.2.1:631 cannot be reached: Connection refused";
  struct Row {
    const char* what;
    std::optional<std::string> values;  // nullopt: no key
    bool server_expected;               // false: no printing system set up on the machine
    const char* raised;
  };
  const std::string refused = "EPrinterUnavailable: " + unreachable;
  const Row rows[] = {
      {"the built-in printer", "\"Printer\"=\"print to pdf\"\n\"Copies\"=dword:2\n", true, ""},
      {"a queue of the silent server", "\"Printer\"=\"Letter\"\n\"Copies\"=dword:2\n", true, refused.c_str()},
      {"a queue, no server set up here", "\"Printer\"=\"Letter\"\n\"Copies\"=dword:2\n", false, refused.c_str()},
      {"no printer stored", "\"Copies\"=dword:2\n", true, refused.c_str()},
      {"no key", std::nullopt, true, refused.c_str()},
      {"no printer stored, no server set up here", "\"Copies\"=dword:2\n", false, ""},
      {"no key, no server set up here", std::nullopt, false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RecordingDeviceConfig config;
    config.printers = {"Print to PDF"};
    config.default_printer = 0;
    config.unlisted = unreachable;
    config.default_unknown = row.server_expected;
    // Each row installs its own device with the row's setting for whether a printing system is
    // expected.
    InstallRecordingDevice(config);
    if (row.values)
      Store(*row.values);
    else
      scratch.WriteUser(kHeader);
    // Reads the stored values, then starts the printer object with them, in the same order a queue
    // run uses.
    EXPECT_EQ(RaisedBy([] { StartPrinter(ReadPrinterSettings()); }), row.raised);
  }
  // With the list read, a stored name that is not in it takes the default, as ever.
  RecordingDeviceConfig answered;
  answered.printers = {"Alpha", "Print to PDF"};
  answered.default_printer = 0;
  InstallRecordingDevice(answered);
  Store("\"Printer\"=\"Letter\"\n\"Copies\"=dword:2\n");
  EXPECT_EQ(RaisedBy([] { StartPrinter(ReadPrinterSettings()); }), "");
  // "Letter" is not among Alpha and Print to PDF, so the default at index 0 is taken.
  EXPECT_EQ(Printer().PrinterIndex(), 0);
}

// A queue run reads the settings first and starts the printer only for its first job:
// reading must not create the printer object (that would start the printing system).
TEST_F(PrinterSettingsTest, ReadingLeavesThePrinterObjectUnmadeAndStartingMakesIt) {
  // Static, so the captureless factory lambda can count into it; reset because a static keeps its
  // value when the test is repeated.
  static int made = 0;
  made = 0;
  // Frees the object SetUp made, so the count covers only objects made from here on.
  FreePrinter();
  SetPrintDeviceFactory([]() -> std::unique_ptr<PrintDevice> {
    ++made;
    RecordingDeviceConfig config;
    config.printers = {"Alpha", "Beta", "Gamma"};
    config.default_printer = 1;
    return std::make_unique<RecordingDevice>(config);
  });
  Store("\"Printer\"=\"gamma\"\n\"Copies\"=dword:00000003\n");
  // The stored name is kept as written, "gamma"; it is matched to the installed Gamma (index 2)
  // only when StartPrinter runs.
  const StoredPrinterSettings settings = ReadPrinterSettings();
  EXPECT_EQ(made, 0);
  EXPECT_TRUE(settings.stored);
  EXPECT_EQ(settings.printer, "gamma");
  EXPECT_EQ(settings.copies, 3);

  StartPrinter(settings);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(Printer().PrinterIndex(), 2);
  EXPECT_EQ(Printer().Copies(), 3);

  // Nothing stored: the printer object is still made, on its default printer.
  FreePrinter();
  // Default-constructed settings mean nothing stored; the second object is made on Beta, index 1.
  StartPrinter(StoredPrinterSettings{});
  EXPECT_EQ(made, 2);
  EXPECT_EQ(Printer().PrinterIndex(), 1);
  // Resets the factory so it does not reach later tests.
  SetPrintDeviceFactory(nullptr);
}

// ---- SavePrinterSettings ----

TEST_F(PrinterSettingsTest, SaveWritesPrinterThenCopiesCreatingTheKey) {
  Printer().SetPrinterIndex(2);
  Printer().SetCopies(4);
  SavePrinterSettings();
  // Printer is written before Copies, a dword is written as eight hex digits, and the section ends
  // with a blank line.
  EXPECT_EQ(*scratch.ReadUser(), kHeader + kKey + "\"Printer\"=\"Gamma\"\n\"Copies\"=dword:00000004\n\n");
}

TEST_F(PrinterSettingsTest, SaveNamesTheDefaultPrinterWhenNoneWasChosen) {
  // With no index ever set, the default Beta is saved along with the device's one copy.
  SavePrinterSettings();
  EXPECT_THAT(*scratch.ReadUser(), HasSubstr("\"Printer\"=\"Beta\"\n\"Copies\"=dword:00000001\n"));
}

TEST_F(PrinterSettingsTest, SaveKeepsOtherValuesAndKeys) {
  scratch.WriteUser(kHeader + kKey + "\"Copies\"=dword:00000009\n\"Note\"=\"kept\"\n\n" +
                    "[HKEY_CURRENT_USER\\Software\\Quillon\\Debug]\n\"ExceptionLogging\"=dword:00000001\n");
  Printer().SetCopies(2);
  SavePrinterSettings();
  const std::string text = *scratch.ReadUser();
  // Copies is updated in place, Note keeps its position, and Printer, new to the key, follows the
  // existing values.
  EXPECT_THAT(text, HasSubstr(kKey + "\"Copies\"=dword:00000002\n\"Note\"=\"kept\"\n\"Printer\"=\"Beta\"\n"));
  EXPECT_THAT(text, HasSubstr("\"ExceptionLogging\"=dword:00000001"));
}

TEST_F(PrinterSettingsTest, SaveIntoAnUnparseableFileWritesNothingAndReportsNothing) {
  // The single backslash before "b" makes the value line unparseable; the save must then raise
  // nothing and leave the file exactly as it was.
  const std::string broken = kHeader + kKey + "\"Printer\"=\"C:\\bad escape\"\n";
  scratch.WriteUser(broken);
  EXPECT_EQ(RaisedBy(SavePrinterSettings), "");
  EXPECT_EQ(*scratch.ReadUser(), broken);
}

TEST_F(PrinterSettingsTest, SaveWhereNoKeyCanBeCreatedWritesNothing) {
  // A regular file sits where the user hive's folder would go, so no key can be created; the save
  // stays silent and does not replace the file with a folder.
  RegistryScratch::Write((scratch.Root() / "home/quillon").string(), "a file where the folder should be");
  EXPECT_EQ(RaisedBy(SavePrinterSettings), "");
  EXPECT_FALSE(std::filesystem::is_directory(scratch.Root() / "home/quillon"));
}

TEST_F(PrinterSettingsTest, SaveThenLoadRestoresTheChoice) {
  Printer().SetPrinterIndex(0);
  Printer().SetCopies(-1);  // 0xFFFF in the device's 16 bits
  SavePrinterSettings();
  // The 16-bit 0xFFFF is stored sign-extended as ffffffff; loading keeps the low 16 bits, which
  // gives -1 back.
  EXPECT_THAT(*scratch.ReadUser(), HasSubstr("\"Copies\"=dword:ffffffff"));
  Printer().SetPrinterIndex(2);
  Printer().SetCopies(3);
  LoadPrinterSettings();
  EXPECT_EQ(Printer().PrinterIndex(), 0);
  EXPECT_EQ(Printer().Copies(), -1);
}

TEST_F(PrinterSettingsTest, SaveWithoutAnyPrinterRaisesThePrinterObjectsFailure) {
  device->Config().printers.clear();
  device->Config().default_printer = -1;
  // A device built from the emptied config has no printers, so saving fails in the printer object,
  // and no Printer value may be written.
  ReplacePrinterDevice(std::make_unique<RecordingDevice>(device->Config()));
  EXPECT_EQ(RaisedBy(SavePrinterSettings), "EPrinter: There is no default printer currently selected");
  EXPECT_THAT(scratch.ReadUser().value_or(""), ::testing::Not(HasSubstr("Printer")));
}

// ---- RunPrinterSetup ----

TEST_F(PrinterSettingsTest, SetupShowsTheDialogPreloadedWithTheStoredChoice) {
  Store("\"Printer\"=\"gamma\"\n\"Copies\"=dword:00000003\n");
  ScriptedPrintDialog& dialog = InstallScriptedPrintDialog({PrintDialogAnswer::Cancel()});
  RunPrinterSetup();
  ASSERT_EQ(dialog.Shown().size(), 1u);
  // The dialog opens with only poWarning and with collate off, preloaded from the store: "gamma"
  // resolves to index 2, with 3 copies.
  EXPECT_EQ(dialog.Shown()[0].options, static_cast<TPrintDialogOptions>(poWarning));
  EXPECT_FALSE(dialog.Shown()[0].collate);
  EXPECT_EQ(dialog.Shown()[0].printer_index, 2);
  EXPECT_EQ(dialog.Shown()[0].copies, 3);
}

TEST_F(PrinterSettingsTest, CancelLeavesTheStoreExactlyAsItWas) {
  // Cancelling is checked twice, once with no user file and once with a stored key.
  const std::optional<std::string> files[] = {std::nullopt, kHeader + kKey + "\"Printer\"=\"Alpha\"\n\"Copies\"=dword:2\n"};
  for (const auto& file : files) {
    SCOPED_TRACE(file.value_or("(none)"));
    if (file) scratch.WriteUser(*file);
    InstallScriptedPrintDialog({PrintDialogAnswer::Cancel()});
    RunPrinterSetup();
    EXPECT_EQ(scratch.ReadUser(), file);
    // Only user.reg may exist under home, and only if it was there before; a cancel creates no
    // file, not even an empty hive.
    EXPECT_EQ(Entries(scratch.Root() / "home"), file ? "quillon/user.reg " : "") << "nothing created";
  }
}

TEST_F(PrinterSettingsTest, ConfirmStoresTheChosenPrinterAndCopies) {
  Store("\"Printer\"=\"Alpha\"\n\"Copies\"=dword:00000002\n");
  // The dialog answers with index 2 and 5 copies, which must replace the stored Alpha and 2.
  InstallScriptedPrintDialog({PrintDialogAnswer::Confirm(2, 5)});
  RunPrinterSetup();
  EXPECT_EQ(*scratch.ReadUser(), kHeader + kKey + "\"Printer\"=\"Gamma\"\n\"Copies\"=dword:00000005\n\n");
}

TEST_F(PrinterSettingsTest, ConfirmWithoutChangesCreatesTheKeyAndWritesBothValues) {
  // Confirming without changes saves what the dialog showed: the default Beta and one copy, under
  // a newly created key.
  InstallScriptedPrintDialog({PrintDialogAnswer::Confirm()});
  RunPrinterSetup();
  EXPECT_EQ(*scratch.ReadUser(), kHeader + kKey + "\"Printer\"=\"Beta\"\n\"Copies\"=dword:00000001\n\n");
}

TEST_F(PrinterSettingsTest, SetupWithBadStoredValuesRaisesBeforeShowingTheDialog) {
  const std::string stored = kHeader + kKey + "\"Printer\"=\"Alpha\"\n";
  // Printer without Copies makes reading the stored values fail, so the error comes before any
  // dialog and the file stays as it was.
  scratch.WriteUser(stored);
  ScriptedPrintDialog& dialog = InstallScriptedPrintDialog({PrintDialogAnswer::Confirm()});
  EXPECT_EQ(RaisedBy(RunPrinterSetup), "ERegistryException: Failed to get data for 'Copies'");
  EXPECT_TRUE(dialog.Shown().empty());
  EXPECT_EQ(*scratch.ReadUser(), stored);
}

// The message names the file a user should edit, wherever XDG_CONFIG_HOME puts it.
TEST_F(PrinterSettingsTest, SetupWithoutADialogBackendRaisesAClearPrinterError) {
  // No dialog backend is set, since TearDown clears it; the message ends with the user file's path
  // as the scratch places it.
  EXPECT_EQ(RaisedBy(RunPrinterSetup),
            "EPrinter: No display available for the print dialog; set the printer and copies in " +
                scratch.UserFile());
  EXPECT_FALSE(scratch.ReadUser());
}

// Global, so the captureless handler lambda can count how often it runs.
int g_handled = 0;

TEST_F(PrinterSettingsTest, FailureInsideTheDialogIsHandledAndTheDialogGoesOn) {
  g_handled = 0;
  {
    // The handler lives in an inner scope, so it is gone before the checks below. The first answer
    // throws EPrinter inside the dialog, the handler runs once, and the second answer's Alpha with
    // 2 copies is saved.
    ScopedExceptionHandler handler([] { ++g_handled; });
    InstallScriptedPrintDialog({PrintDialogAnswer::Raise([] { throw EPrinter("inside the dialog"); }),
                                PrintDialogAnswer::Confirm(0, 2)});
    RunPrinterSetup();
  }
  EXPECT_EQ(g_handled, 1);
  EXPECT_THAT(*scratch.ReadUser(), HasSubstr("\"Printer\"=\"Alpha\"\n\"Copies\"=dword:00000002\n"));
}

}  // namespace
