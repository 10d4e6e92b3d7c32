/*
 * Turns the XML parser's element callbacks into the maps, settings and lists that the caller reads
 * once parsing is done. The state carried between callbacks is the current feature's name: the
 * start of a feature sets it, its param elements file their values under it, and its end clears
 * it, so the callbacks must come in document order.
 */
#include "runtime/TVLConfigParser.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/Text.h"
#include "runtime/TVLJSON.h"

namespace tvl {

namespace {

// What other readers of the document take (the navigation filter, the links service, the
// packager) and the document's own description of the application.
constexpr std::string_view kOtherElements[] = {
    "widget",          "name", "description", "author", "allow-navigation", "allow-intent",
    "universal-links", "host", "path"};

bool readElsewhere(const std::string& name) {
  return name.find(':') != std::string::npos ||
         std::find(std::begin(kOtherElements), std::end(kOtherElements), name) !=
             std::end(kOtherElements);
}

}  // namespace

void TVLConfigParser::didStartElement(const std::string& name, const TVLXMLAttributes& attributes) {
  if (name == "preference") {
    // A preference without a name is skipped.
    auto key = TVLXMLAttribute(attributes, "name");
    if (!key) return;
    if (auto value = TVLXMLAttribute(attributes, "value")) {
      settings.setTavolinSettingForKey(*value, *key);
    } else {
      // A name without a value takes back what an earlier preference set under that name.
      settings.removeTavolinSettingForKey(*key);
    }
  } else if (name == "feature") {
    auto feature = TVLXMLAttribute(attributes, "name");
    // Without a name the field is emptied, so the params that follow are skipped instead of
    // landing on another feature.
    featureName_ = feature ? std::optional(asciiLowercase(*feature)) : std::nullopt;
  } else if (name == "param") {
    if (featureName_) readParam(attributes);
  } else if (name == "content") {
    if (auto src = TVLXMLAttribute(attributes, "src")) startPage = *src;
  } else if (!readElsewhere(name)) {
    unknownElements.emplace_back(name, currentLine());
  }
}

void TVLConfigParser::readParam(const TVLXMLAttributes& attributes) {
  auto paramName = asciiLowercase(TVLXMLAttribute(attributes, "name").value_or(""));
  auto value = TVLXMLAttribute(attributes, "value");
  if (paramName == "ios-package") {
    if (value) {
      pluginsDict[*featureName_] = *value;
    } else {
      // For a repeated feature the last param counts, and one without a value removes the earlier
      // entry.
      pluginsDict.erase(*featureName_);
    }
  }
  if (paramName == "linux-library") {
    if (value) {
      libraries[*featureName_] = *value;
    } else {
      libraries.erase(*featureName_);
    }
  }
  if (paramName == "onload" && value == "true") startupPluginNames.push_back(*featureName_);
  // The flag may also be an attribute of a param with any name.
  if (asciiLowercase(TVLXMLAttribute(attributes, "onload").value_or("")) == "true")
    startupPluginNames.push_back(*featureName_);
}

void TVLConfigParser::didEndElement(const std::string& name) {
  if (name == "feature") featureName_.reset();
}

}  // namespace tvl
