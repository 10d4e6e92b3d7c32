#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/URL.h"
#include "runtime/TVLPlugin.h"
#include "runtime/TVLXMLParser.h"
#include "web/TVLAllowList.h"

namespace tvl {

enum TVLIntentAndNavigationFilterValue : int {
  TVLIntentAndNavigationFilterValueIntentAllowed = 0,
  TVLIntentAndNavigationFilterValueNavigationAllowed = 1,
  TVLIntentAndNavigationFilterValueNoneAllowed = 2,
};

// Decides each navigation from config.xml's allow-navigation and allow-intent entries: load
// it, hand it to another application, or refuse it. Main thread only.
class TVLIntentAndNavigationFilter : public TVLPlugin, public TVLXMLParserDelegate {
 public:
  void pluginInitialize() override;

  void parserDidStartDocument();
  void didStartElement(const std::string& name, const TVLXMLAttributes& attributes) override;
  void didEndElement(const std::string&) override {}
  void parserDidEndDocument();

  TVLIntentAndNavigationFilterValue filterUrl(const URL& url) const;
  // True when allow-navigation lets the web view load the URL.
  bool allowsNavigation(const URL& url) const {
    return filterUrl(url) == TVLIntentAndNavigationFilterValueNavigationAllowed;
  }
  std::optional<bool> shouldOverrideLoadWithRequest(const URLRequest& request,
                                                    NavigationType navigationType) override;

  static TVLIntentAndNavigationFilterValue filterUrl(const URL& url,
                                                     const TVLAllowList* allowIntentsList,
                                                     const TVLAllowList* navigationsAllowList);
  static bool shouldOpenURLRequest(const URLRequest& request, NavigationType navigationType);
  // `open` hands a URL to another application.
  static bool shouldOverrideLoadWithRequest(const URLRequest& request,
                                            NavigationType navigationType,
                                            TVLIntentAndNavigationFilterValue filterValue,
                                            const std::function<void(const std::string&)>& open);
  // The allow-list entry that covers the URL's origin and no other ("https://example.com:443/*"),
  // or its scheme when it has no host ("about:*").
  static std::string allowListEntryFor(const std::string& url);

  const std::vector<std::string>& allowIntents() const { return allowIntents_; }
  const std::vector<std::string>& allowNavigations() const { return allowNavigations_; }

 private:
  std::optional<std::filesystem::path> siteFolder() const;
  bool isFrameOfOwnDocument(const URLRequest& request) const;

  std::vector<std::string> allowIntents_;
  std::vector<std::string> allowNavigations_;
  // Absent until the end of the document; an absent list allows nothing.
  std::optional<TVLAllowList> allowIntentsList_;
  std::optional<TVLAllowList> allowNavigationsList_;
  // The app's own documents, which allowNavigations_ starts with.
  std::optional<TVLAllowList> ownDocumentsList_;
};

}  // namespace tvl
