// The registry's data model and its .reg text form.
//
// A hive is a tree of keys; each key has case-preserving names for its subkeys and
// values, looked up without regard to letter case. Values carry a type number and raw
// data bytes; string types (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) hold UTF-16LE, as
// Windows keeps them.
//
// The text form is the .reg export format: a "Windows Registry Editor Version 5.00" or
// "REGEDIT4" header, [key path] sections, "name"=value lines. The parser accepts what
// Windows writes and what an administrator types by hand; it refuses the deletion forms
// ([-key], "name"=-), which belong to import patches and not to a stored hive.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/posix/RegParserText.h"

// Limits of the Windows registry, which also keep hostile input from nesting keys
// deeper than the stack can follow.
constexpr std::size_t kMaxKeyDepth = 512;
constexpr std::size_t kMaxKeyNameLength = 255;       // code points
constexpr std::size_t kMaxValueNameLength = 16383;   // code points

struct RegValue {
  std::string name;  // UTF-8; empty for the key's default value
  unsigned type = 0;
  Bytes data;
};

class RegKeyNode {
 public:
  explicit RegKeyNode(std::string name) : name_(std::move(name)) {}
  RegKeyNode(const RegKeyNode&) = delete;
  RegKeyNode& operator=(const RegKeyNode&) = delete;

  const std::string& Name() const { return name_; }

  RegKeyNode* FindSubkey(std::string_view name) const;
  // The subkey of that name, created (last in order) when it does not exist.
  RegKeyNode& AddSubkey(std::string_view name, bool* created = nullptr);
  const std::vector<std::unique_ptr<RegKeyNode>>& Subkeys() const { return subkeys_; }

  const RegValue* FindValue(std::string_view name) const;
  // Replaces the data and type of a value of the same name (keeping its spelling and
  // place) or adds it last.
  void SetValue(RegValue value);
  bool DeleteValue(std::string_view name);
  const std::vector<RegValue>& Values() const { return values_; }

 private:
  std::string name_;
  std::vector<std::unique_ptr<RegKeyNode>> subkeys_;
  std::unordered_map<std::string, std::size_t> subkey_index_;  // folded name -> place
  std::vector<RegValue> values_;
  std::unordered_map<std::string, std::size_t> value_index_;
};

// Checks a key or value name as the store accepts it: valid UTF-8, no control
// characters, within the length limit; a key name is also non-empty and holds no
// backslash.
bool IsValidKeyName(std::string_view utf8);
bool IsValidValueName(std::string_view utf8);

// Parses .reg text into a tree whose top-level keys are the root names (for instance
// HKEY_CURRENT_USER). Empty text (or only blank lines) is an empty tree. nullopt, with
// the 1-based line number of the fault in *error_line when given, for anything else
// that is not well-formed.
std::optional<std::unique_ptr<RegKeyNode>> ParseRegText(std::string_view text, std::size_t* error_line = nullptr);

// The text form of a tree, in the 5.00 format, UTF-8 with LF line ends. Parsing it
// gives back the same tree, byte for byte in every value.
std::string FormatRegText(const RegKeyNode& root);
