// What kestrin.exe carries besides its code, read back by the system's own calls as
// Explorer and the loader read it: the version resource (GetFileVersionInfoA,
// VerQueryValueA) and the application manifest (the resource itself, and the
// activation context the system builds from it).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "KestrinVersion.h"

namespace {

// The program the build made, beside which the tests run.
const char* const kProgram = KESTRIN_BINARY;

class VersionResource : public testing::Test {
 protected:
  void SetUp() override {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(kProgram, &ignored);
    ASSERT_GT(size, 0u) << "no version resource in " << kProgram << " (error " << GetLastError() << ")";
    block_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoA(kProgram, 0, size, block_.data()));
  }

  // The value at `path` in the resource, and its length in units of the value's type.
  const void* Query(const std::string& path, UINT* length = nullptr) {
    void* value = nullptr;
    UINT size = 0;
    if (!VerQueryValueA(block_.data(), path.c_str(), &value, &size)) return nullptr;
    if (length) *length = size;
    return value;
  }

  std::vector<char> block_;
};

TEST_F(VersionResource, NumbersAreTheBuildsVersion) {
  UINT length = 0;
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(Query("\\", &length));
  ASSERT_NE(fixed, nullptr);
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const DWORD high = MAKELONG(KESTRIN_VERSION_MINOR, KESTRIN_VERSION_MAJOR);
  const DWORD low = MAKELONG(0, KESTRIN_VERSION_PATCH);
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
}

// The texts of the Details tab, in the one language the resource names.
TEST_F(VersionResource, TextsNameTheProductItsMakerAndTheBuild) {
  UINT length = 0;
  const auto* translation = static_cast<const WORD*>(Query("\\VarFileInfo\\Translation", &length));
  ASSERT_NE(translation, nullptr);
  ASSERT_EQ(length, 2 * sizeof(WORD)) << "one language and code page";
  char table[32];
  snprintf(table, sizeof table, "\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);

  const struct {
    const char* name;
    std::string value;
  } rows[] = {
      {"ProductName", "Kestrin"},
      {"CompanyName", "Quillon"},
      {"FileDescription", "Kestrin print spooler"},
      {"OriginalFilename", "kestrin.exe"},
      {"InternalName", "kestrin"},
      {"LegalCopyright", "Copyright (c) 2026 Quillon"},
      {"FileVersion", KESTRIN_VERSION_NUMBER},
      {"ProductVersion", KESTRIN_VERSION_TEXT},
  };
  for (const auto& row : rows) {
    const auto* text = static_cast<const char*>(Query(table + std::string(row.name)));
    ASSERT_NE(text, nullptr) << row.name << " is missing";
    EXPECT_EQ(std::string(text), row.value) << row.name;
  }
}

// The program file loaded as data, for its resources.
class ProgramResources : public testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExA(kProgram, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << "error " << GetLastError();
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }

  HMODULE module_ = nullptr;
};

BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR names) {
  auto& list = *reinterpret_cast<std::vector<std::string>*>(names);
  if (!IS_INTRESOURCE(name)) {
    list.emplace_back(name);
    return TRUE;
  }
  char id[24];
  snprintf(id, sizeof id, "#%llu", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(name)));
  list.emplace_back(id);
  return TRUE;
}

BOOL CALLBACK CountLanguage(HMODULE, LPCSTR, LPCSTR, WORD, LONG_PTR count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// One manifest, the process's (id 1) in one language: a second one (a tool chain's
// default manifest, say) would leave it to chance which one the loader takes.
TEST_F(ProgramResources, HoldExactlyOneManifestTheProcesssOwn) {
  std::vector<std::string> names;
  EnumResourceNamesA(module_, RT_MANIFEST, CollectName, reinterpret_cast<LONG_PTR>(&names));
  ASSERT_EQ(names, std::vector<std::string>{"#1"});
  int languages = 0;
  EnumResourceLanguagesA(module_, RT_MANIFEST, MAKEINTRESOURCEA(1), CountLanguage,
                         reinterpret_cast<LONG_PTR>(&languages));
  EXPECT_EQ(languages, 1);

  const HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(1), RT_MANIFEST);
  ASSERT_NE(found, nullptr);
  const auto* text = static_cast<const char*>(LockResource(LoadResource(module_, found)));
  ASSERT_NE(text, nullptr);
  const std::string manifest(text, SizeofResource(module_, found));
  EXPECT_EQ(manifest.rfind("<?xml", 0), 0u) << manifest;
  // The systems it runs on as their own programs, Windows 7 to 11.
  for (const char* os : {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                         "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
    EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + os + "\"/>"), std::string::npos) << os;
}

// The activation context that the system makes of the program's manifest, as the
// loader does when the program starts.
class ProgramManifest : public testing::Test {
 protected:
  void SetUp() override {
    ACTCTXA request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = kProgram;
    request.lpResourceName = MAKEINTRESOURCEA(1);
    context_ = CreateActCtxA(&request);
    ASSERT_NE(context_, INVALID_HANDLE_VALUE) << "the system cannot read the manifest (error " << GetLastError() << ")";
  }
  void TearDown() override {
    if (context_ != INVALID_HANDLE_VALUE) ReleaseActCtx(context_);
  }

  // A value of the manifest's windowsSettings; empty when it has none.
  std::wstring Setting(const wchar_t* space, const wchar_t* name) const {
    wchar_t value[128] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, context_, space, name, value, std::size(value), &written)) return L"";
    return value;
  }

  HANDLE context_ = INVALID_HANDLE_VALUE;
};

constexpr const wchar_t* kSettings2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr const wchar_t* kSettings2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

// Per-monitor DPI awareness (v2, then v1), the older setting as the fallback; the
// active code page left to the system.
TEST_F(ProgramManifest, AsksForPerMonitorDpiAwarenessAndLeavesTheCodePageToTheSystem) {
  EXPECT_EQ(Setting(kSettings2016, L"dpiAwareness"), L"PerMonitorV2,PerMonitor");
  EXPECT_EQ(Setting(kSettings2005, L"dpiAware"), L"true/pm");
  EXPECT_EQ(Setting(L"http://schemas.microsoft.com/SMI/2019/WindowsSettings", L"activeCodePage"), L"");
  EXPECT_EQ(Setting(kSettings2005, L"activeCodePage"), L"");
}

TEST_F(ProgramManifest, RunsAsItsInvokerWithoutElevation) {
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
  SIZE_T written = 0;
  ASSERT_TRUE(
      QueryActCtxW(0, context_, nullptr, RunlevelInformationInActivationContext, &level, sizeof level, &written))
      << "error " << GetLastError();
  EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
  EXPECT_EQ(level.UiAccess, 0u);
}

// The common controls of version 6, the system's current ones (the system may bind a
// later 6.x build in their place), as the second assembly of the context: the first is
// the program itself.
TEST_F(ProgramManifest, DependsOnTheCurrentCommonControls) {
  ACTIVATION_CONTEXT_QUERY_INDEX index{2, 0};
  std::vector<char> buffer(4096);
  SIZE_T written = 0;
  ASSERT_TRUE(QueryActCtxW(0, context_, &index, AssemblyDetailedInformationInActivationContext, buffer.data(),
                           buffer.size(), &written))
      << "error " << GetLastError();
  const auto* assembly = reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(buffer.data());
  ASSERT_NE(assembly->lpAssemblyEncodedAssemblyIdentity, nullptr);
  const std::wstring identity = assembly->lpAssemblyEncodedAssemblyIdentity;
  EXPECT_EQ(identity.rfind(L"Microsoft.Windows.Common-Controls,", 0), 0u)
      << std::string(identity.begin(), identity.end());
  EXPECT_NE(identity.find(L"version=\"6."), std::wstring::npos) << std::string(identity.begin(), identity.end());
}

}  // namespace
