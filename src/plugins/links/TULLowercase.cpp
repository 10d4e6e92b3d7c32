/*
 * Lower-cases UTF-8 text through ICU with the root locale, so that the result does not depend on
 * the device's language; Turkish rules, for one, turn "I" into a dotless letter.
 */
#include "plugins/links/TULLowercase.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tvl {

std::string TULLowercase(const std::string& text) {
  std::string lowered;
  icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(lowered);
  return lowered;
}

}  // namespace tvl
