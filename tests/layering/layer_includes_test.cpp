// Reads the #include lines of every source file and holds them to the layer order:
// a layer includes only itself and the layers below it, the layers above platform/
// (and platform's portable core) include no Qt, system or Win32 header, and a
// platform backend's headers are included only by that backend, the backends it is
// built on, and tests. The build refuses most of these already (each library sees
// only the headers of what it links); this names the rule broken, and also catches
// the includes the build cannot see: system headers, and paths that climb out with
// "..".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The layers, lowest first.
constexpr std::string_view kLayers[] = {"platform", "diagnostics", "lineprint", "jobs", "spooler"};

// platform/'s backend folders, the other backends each one is built on, and whether it
// may use Qt (the others are built into code that runs without Qt loaded).
struct Backend {
  std::string_view folder;
  std::vector<std::string_view> builds_on;
  bool uses_qt = false;
};
const Backend kBackends[] = {
    {"posix", {}},   {"win32", {}}, {"pdf", {}}, {"fonts", {}}, {"print", {"pdf", "fonts"}}, {"qt", {"pdf", "print"}, true},
    {"testing", {}},
};

// The programs' entry points: they install the backends, so they may name them.
constexpr std::string_view kEntryPoints[] = {"spooler/main.cpp"};

// Headers that are neither the C++ library's nor the system's: compiler intrinsics,
// used behind a check of what the processor offers, and the C++ ABI's run time, which
// GCC has on either system.
constexpr std::string_view kPortableHeaders[] = {"immintrin.h", "cxxabi.h"};

// The C++ library's headers: lower-case names without an extension (<vector>,
// <string_view>); Qt's start with a capital, the system's end in .h or sit in a folder.
bool IsLibraryHeader(const std::string& name) {
  static const std::regex kLibraryName("[a-z_]+");
  return std::regex_match(name, kLibraryName);
}

std::optional<int> LayerRank(std::string_view folder) {
  const auto* found = std::find(std::begin(kLayers), std::end(kLayers), folder);
  if (found == std::end(kLayers)) return std::nullopt;
  return static_cast<int>(found - std::begin(kLayers));
}

const Backend* FindBackend(std::string_view folder) {
  for (const Backend& backend : kBackends)
    if (backend.folder == folder) return &backend;
  return nullptr;
}

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  for (const auto& part : fs::path(path)) parts.push_back(part.string());
  return parts;
}

// Where a file sits: its layer, and within platform/ its backend folder, if any.
struct Place {
  int rank;
  std::string backend;
  bool entry_point = false;
};

// The place of a path like "lineprint/LinePrint.cpp" or "platform/qt/AnsiText.cpp",
// relative to src/ or to tests/.
std::optional<Place> PlaceOf(const std::string& relative) {
  const auto parts = Components(relative);
  if (parts.empty()) return std::nullopt;
  const auto rank = LayerRank(parts[0]);
  if (!rank) return std::nullopt;
  Place place{*rank, ""};
  if (parts.size() > 2 && *rank == 0 && FindBackend(parts[1])) place.backend = parts[1];
  place.entry_point = std::find(std::begin(kEntryPoints), std::end(kEntryPoints), relative) != std::end(kEntryPoints);
  return place;
}

// Whether a file of src/ at `place` may include `header` ("name" when quoted, <name>
// when in angle brackets). Empty when it may, else the reason it may not.
std::string JudgeSourceInclude(const Place& place, const std::string& header) {
  const bool quoted = header.front() == '"';
  const std::string name = header.substr(1, header.size() - 2);
  const auto parts = Components(name);
  const bool portable_part = place.rank > 0 || place.backend.empty();
  if (!quoted) {
    if (!portable_part) {
      const Backend* own = FindBackend(place.backend);
      const bool qt_header = !name.empty() && name.front() == 'Q';
      return qt_header && own != nullptr && !own->uses_qt ? "a Qt header in a backend that runs without Qt" : "";
    }
    const bool allowed = IsLibraryHeader(name) || std::find(std::begin(kPortableHeaders), std::end(kPortableHeaders),
                                                            name) != std::end(kPortableHeaders);
    return allowed ? "" : "a system, Qt or Win32 header outside platform's backends";
  }
  if (std::find(parts.begin(), parts.end(), "..") != parts.end()) return "a relative path that climbs out";
  if (parts.size() < 2) return "";  // beside the file itself
  const auto rank = LayerRank(parts[0]);
  if (!rank) return "not a header of any layer";
  if (*rank > place.rank) return "a layer above this one";
  if (*rank > 0 || parts.size() < 3) return "";
  const Backend* backend = FindBackend(parts[1]);
  if (backend == nullptr) return "";
  if (place.backend == backend->folder || place.entry_point) return "";
  if (const Backend* own = FindBackend(place.backend)) {
    const auto& base = own->builds_on;
    if (std::find(base.begin(), base.end(), backend->folder) != base.end()) return "";
  }
  return "a platform backend's header";
}

// The same for a test in tests/<layer>/: it exercises its layer, so it includes nothing
// of a layer above it; backends, system headers and test helpers are its own business.
std::string JudgeTestInclude(const Place& place, const std::string& header) {
  if (header.front() != '"') return "";
  const auto parts = Components(header.substr(1, header.size() - 2));
  if (parts.size() < 2) return "";
  const auto rank = LayerRank(parts[0]);
  return rank && *rank > place.rank ? "a layer above the one this test exercises" : "";
}

struct IncludeLine {
  int number;
  std::string header;  // with its quotes or angle brackets
};

std::vector<IncludeLine> ReadIncludes(const fs::path& file) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*(["<][^">]+[">]))");
  std::vector<IncludeLine> includes;
  std::ifstream in(file);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::smatch match;
    if (std::regex_search(line, match, kInclude)) includes.push_back({number, match[1]});
  }
  return includes;
}

using Judge = std::string (*)(const Place&, const std::string&);

// Every include under `root` (src/ or tests/) that `judge` refuses, one per line.
std::string BrokenRules(const fs::path& root, Judge judge) {
  std::string report;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto extension = entry.path().extension();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    const std::string relative = entry.path().lexically_relative(root).generic_string();
    const auto place = PlaceOf(relative);
    if (!place) continue;
    for (const auto& include : ReadIncludes(entry.path())) {
      const std::string reason = judge(*place, include.header);
      if (!reason.empty())
        report += relative + ":" + std::to_string(include.number) + ": " + include.header + ": " + reason + "\n";
    }
  }
  return report;
}

TEST(LayerIncludes, SourcesIncludeOnlyTheirLayerAndTheLayersBelow) {
  const fs::path src = fs::path(KESTRIN_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::is_directory(src / "platform")) << src;
  EXPECT_EQ(BrokenRules(src, JudgeSourceInclude), "");
}

TEST(LayerIncludes, TestsIncludeNothingAboveTheLayerTheyExercise) {
  const fs::path tests = fs::path(KESTRIN_SOURCE_DIR) / "tests";
  ASSERT_TRUE(fs::is_directory(tests / "platform")) << tests;
  EXPECT_EQ(BrokenRules(tests, JudgeTestInclude), "");
}

// The judge itself, on includes it must refuse and their nearest allowed neighbours.
TEST(LayerIncludes, TheRulesRefuseWhatBreaksTheLayers) {
  struct Case {
    const char* file;
    const char* header;
    bool allowed;
  };
  const Case cases[] = {
      {"lineprint/LinePrint.cpp", R"("platform/Printers.h")", true},
      {"lineprint/LinePrint.cpp", R"("lineprint/PageGeometry.h")", true},
      {"lineprint/LinePrint.cpp", R"("jobs/TextJob.h")", false},
      {"platform/Printers.cpp", R"("diagnostics/uQuillon.h")", false},
      {"jobs/TextJob.cpp", R"("../spooler/SpoolQueue.h")", false},
      {"jobs/TextJob.cpp", R"("tools/x.h")", false},
      {"spooler/Kestrin.cpp", R"("platform/qt/QtBackends.h")", false},
      {"spooler/main.cpp", R"("platform/qt/QtBackends.h")", true},
      {"spooler/main.cpp", "<QApplication>", false},
      {"platform/Registry.cpp", R"("platform/posix/RegistryFile.h")", false},
      {"platform/posix/RegistryFile.cpp", R"("platform/posix/RegParser.h")", true},
      {"platform/qt/PdfFonts.h", R"("platform/pdf/PdfWriter.h")", true},
      {"platform/pdf/PdfWriter.cpp", R"("platform/qt/AnsiText.h")", false},
      {"platform/win32/Registry.cpp", R"("platform/posix/RegParser.h")", false},
      {"jobs/RasterJob.cpp", "<vector>", true},
      {"jobs/RasterTranspose.cpp", "<immintrin.h>", true},
      {"jobs/RasterJob.cpp", "<QImage>", false},
      {"jobs/RasterJob.cpp", "<QtGui/QImage>", false},
      {"diagnostics/TopLevel.cpp", "<unistd.h>", false},
      {"spooler/Kestrin.cpp", "<windows.h>", false},
      {"platform/Printers.cpp", "<strings.h>", false},
      {"platform/posix/NamedLock.cpp", "<sys/file.h>", true},
      {"spooler/uInstanceLock.cpp", R"("platform/system/NamedLock.h")", true},
      {"platform/system/NamedLock.h", "<fcntl.h>", false},
      {"platform/qt/QtPlatform.cpp", "<QApplication>", true},
      {"platform/fonts/FreeTypeFont.cpp", "<QFontMetrics>", false},
      {"platform/fonts/FreeTypeFace.cpp", "<QtGui/QRawFont>", false},
      {"platform/fonts/FreeTypeFace.cpp", "<ft2build.h>", true},
      {"platform/pdf/PdfWriter.cpp", "<QByteArray>", false},
  };
  for (const Case& c : cases) {
    const auto place = PlaceOf(c.file);
    ASSERT_TRUE(place) << c.file;
    EXPECT_EQ(JudgeSourceInclude(*place, c.header).empty(), c.allowed) << c.file << " " << c.header;
  }
  const auto test_place = PlaceOf("lineprint/frame_test.cpp");
  ASSERT_TRUE(test_place);
  EXPECT_EQ(JudgeTestInclude(*test_place, R"("platform/testing/RecordingDevice.h")"), "");
  EXPECT_NE(JudgeTestInclude(*test_place, R"("jobs/TextJob.h")"), "");
}

}  // namespace
