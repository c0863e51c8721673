/*
 * Sets FC_LANG to "en" only when FC_LANG is unset and the locale fontconfig would read (the first
 * non-empty of LC_ALL, LC_CTYPE and LANG) is not a plain name.
 */
#include "platform/print/FontLanguage.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace {

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// With `digits`, the "419" of "es_419" passes, since each character may be a letter or a digit.
bool Letters(std::string_view text, std::size_t min, std::size_t max, bool digits = false) {
  if (text.size() < min || text.size() > max) return false;
  for (const char c : text)
    if (!std::isalpha(static_cast<unsigned char>(c)) && !(digits && std::isdigit(static_cast<unsigned char>(c))))
      return false;
  return true;
}

// "ll", "lll", "ll_TT" or "ll_NNN", after the codeset and the modifier are set aside;
// "C" and "POSIX" as well.
bool PlainLocaleName(std::string_view name) {
  // Cuts at the first '.' or '@': "de_DE.UTF-8@euro" leaves "de_DE", while ".UTF-8" leaves an
  // empty name that fails every length check.
  name = name.substr(0, name.find_first_of(".@"));
  if (name == "C" || name == "POSIX") return true;
  const std::size_t separator = name.find_first_of("_-");
  if (separator == std::string_view::npos) return Letters(name, 2, 3);
  return Letters(name.substr(0, separator), 2, 3) && Letters(name.substr(separator + 1), 2, 3, true);
}

}  // namespace

void ChooseFontLanguage() {
  if (NonEmptyEnv("FC_LANG")) return;
  const char* locale = NonEmptyEnv("LC_ALL");
  if (!locale) locale = NonEmptyEnv("LC_CTYPE");
  if (!locale) locale = NonEmptyEnv("LANG");
  if (locale && !PlainLocaleName(locale)) setenv("FC_LANG", "en", 1);
}
