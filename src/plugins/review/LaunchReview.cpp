/*
 * Opens the application's store page for writing a review and asks the system for its in-app
 * rating dialog. launch uses the identifier given by the page, or has one looked up from the
 * bundle identifier in the background; the result is kept in appStoreId_ and the store page is
 * then opened through the run loop. rating requests the dialog, and window notifications later
 * report it as shown and dismissed. The stored identifier and the two callback ids are guarded by
 * mutex_, which is released before results are sent. pluginInitialize must come first, as it sets
 * what the lookup reads.
 */
#include "plugins/review/LaunchReview.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/Bundle.h"
#include "platform/DeviceFacts.h"
#include "platform/HttpClient.h"
#include "platform/RunLoop.h"
#include "platform/SystemOpener.h"
#include "platform/Text.h"
#include "plugins/device/TVLSystemVersion.h"
#include "runtime/TVLPluginClasses.h"

namespace tvl {

TVL_REGISTER_PLUGIN(LaunchReview)

namespace {

constexpr const char* kNotFound = "The application could not be found in the store.";
constexpr const char* kUnknownError = "An unknown server error occurred";
constexpr const char* kNotJSON = "The data is not valid JSON.";
constexpr double kLookupTimeout = 60;

const char* const kBlanks = " \t\n\r\v\f";

std::string trimmed(const std::string& text, const char* characters = kBlanks) {
  auto first = text.find_first_not_of(characters);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement is not replaced again: four
  // backslashes become two, not one.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The escapes stand for UTF-16 code units: two adjacent surrogates form one character; a lone
// one cannot be written in UTF-8 and becomes U+FFFD.
std::string utf8FromUnits(const std::vector<std::uint32_t>& units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      // D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = U+1F600; the increment consumes the
      // second half.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    }
    appendUTF8(out, c);
  }
  return out;
}

// Reads up to four characters as hexadecimal, as far as they are hex digits.
std::uint32_t hexPrefix(const std::string& text) {
  // "00e9" gives 0xE9, "12zz" stops at the first z and gives 0x12, and "zz" gives 0.
  std::uint32_t value = 0;
  std::size_t i = text.find_first_not_of(kBlanks);
  if (i == std::string::npos) return 0;
  if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0) i += 2;
  for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i)
    value = value * 16 + static_cast<std::uint32_t>(std::stoul(text.substr(i, 1), nullptr, 16));
  return value;
}

// UTF-16 code units of UTF-8 text; each ill-formed part becomes U+FFFD.
std::vector<std::uint32_t> unitsFromUTF8(const std::string& text) {
  std::vector<std::uint32_t> units;
  for (std::size_t i = 0; i < text.size();) {
    // nextCodePoint moves i past what it read; the loop header has no step of its own.
    char32_t c = nextCodePoint(text, i);
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600 after the subtraction: the upper ten bits give D83D, the lower ten
      // DE00.
      units.push_back(0xD800 + ((c - 0x10000) >> 10));
      units.push_back(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units.push_back(c);
    }
  }
  return units;
}

// Step 8 of the scanner: each pass replaces the first backslash-u and the (up to) four
// characters after it by the code unit they spell, searching again from the start.
std::string replaceUnicodeEscapes(const std::string& value) {
  // Working on units lets two escapes that spell the halves of a surrogate pair end up side by
  // side and be joined by utf8FromUnits.
  auto units = unitsFromUTF8(value);
  for (;;) {
    std::size_t at = 0;
    while (at + 1 < units.size() && !(units[at] == '\\' && units[at + 1] == 'u')) ++at;
    if (at + 1 >= units.size()) break;
    // The search left at + 1 inside the text, so the subtraction cannot wrap; an escape at the end
    // has fewer than four characters, or none.
    std::size_t count = std::min<std::size_t>(4, units.size() - at - 2);
    std::string digits;
    for (std::size_t k = 0; k < count; ++k) {
      std::uint32_t unit = units[at + 2 + k];
      // A unit beyond ASCII turns into a question mark, which is no hex digit and ends the number
      // in hexPrefix.
      digits += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    units.erase(units.begin() + static_cast<std::ptrdiff_t>(at + 1),
                units.begin() + static_cast<std::ptrdiff_t>(at + 2 + count));
    units[at] = hexPrefix(digits);
  }
  return utf8FromUnits(units);
}

// Everything but the unreserved characters is escaped: the text stays one part of the address.
std::string escapedPart(const std::string& text) {
  std::string out;
  // Works byte by byte: a space becomes %20, and a two-byte letter such as é becomes %C3%A9.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

// The identifier may arrive as text, an integer or a double: 12345.0 must give "12345", as its
// dump would add ".0". Other values, such as 1.5, keep their JSON spelling.
std::string identifierText(const json& identifier) {
  if (identifier.is_string()) return identifier.get<std::string>();
  if (identifier.is_number_float()) {
    double value = identifier.get<double>();
    // Only whole values in range convert: casting any other double is undefined.
    if (std::abs(value) < 9e18 && value == std::trunc(value))
      return std::to_string(static_cast<long long>(value));
  }
  return identifier.dump();
}

}  // namespace

LaunchReview::LaunchReview() {
  defineActions<LaunchReview>(
      {{"launch:", &LaunchReview::launch}, {"rating:", &LaunchReview::rating}});
}

LaunchReview::~LaunchReview() {
  // The observer holds a bare pointer to windows_, so it is taken off before that object goes.
  if (reviewController_) reviewController_->setWindowObserver({});
}

std::string LaunchReview::infoSetting(const char* key, const char* fallback) const {
  const auto& bundle = platform().bundle;
  std::string value = bundle ? bundle->stringForInfoDictionaryKey(key) : "";
  return value.empty() ? fallback : value;
}

void LaunchReview::pluginInitialize() {
  TVLPlugin::pluginInitialize();
  const Platform& system = platform();
  if (system.notificationCenter) {
    std::weak_ptr<TVLPlugin> weak = weak_from_this();
    auto on = [&](const char* name, void (LaunchReview::*handler)(const Notification&)) {
      observations_.push_back(
          system.notificationCenter->addObserver(name, [weak, handler](const Notification& n) {
            if (auto self = weak.lock()) (static_cast<LaunchReview&>(*self).*handler)(n);
          }));
    };
    on(WindowDidBecomeVisibleNotification, &LaunchReview::windowDidBecomeVisibleNotification);
    on(WindowDidBecomeHiddenNotification, &LaunchReview::windowDidBecomeHiddenNotification);
    windows_ = std::make_unique<WindowDismissNotification>(system.notificationCenter);
  }
  reviewController_ = system.reviewController;
  if (reviewController_ && windows_) {
    WindowDismissNotification* windows = windows_.get();
    reviewController_->setWindowObserver([windows](const WindowEvent& e) { windows->handle(e); });
  }
  {
    std::lock_guard lock(mutex_);
    appStoreId_.reset();
    launchRequestCallbackId_.reset();
    ratingRequestCallbackId_.reset();
  }
  // These are set before the lookup starts, because fetchAppIdFromBundleId reads them on the
  // background queue without the lock.
  httpClient_ = system.httpClient;
  lookupAddress_ = infoSetting("LaunchReviewLookupURL", "https://itunes.apple.com");
  storeHost_ = infoSetting("LaunchReviewStoreHost", "itunes.apple.com");
  bundleIdentifier_ = system.bundle ? system.bundle->stringForInfoDictionaryKey("CFBundleIdentifier")
                                    : "";
  // The start-up lookup reports to whichever launch is waiting when it ends, if any.
  std::weak_ptr<TVLPlugin> weak = weak_from_this();
  lookUpInBackground(
      [weak]() -> std::optional<std::string> {
        auto self = weak.lock();
        if (!self) return std::nullopt;
        auto& review = static_cast<LaunchReview&>(*self);
        std::lock_guard lock(review.mutex_);
        return review.launchRequestCallbackId_;
      },
      {});
}

void LaunchReview::lookUpInBackground(std::function<std::optional<std::string>()> reportTo,
                                      std::function<void()> then) {
  auto delegate = commandDelegate();
  auto runLoop = platform().runLoop;
  if (!delegate || !runLoop) return;
  // The task holds the plugin strongly, so the members used by the request live until it ends;
  // this needs the plugin to be owned by a shared pointer.
  auto self = std::static_pointer_cast<LaunchReview>(shared_from_this());
  delegate->runInBackground([self, delegate, runLoop, reportTo, then] {
    // A message means failure; the callback is asked for only then, so that the start-up lookup
    // sees the launch waiting at that moment.
    if (auto message = self->fetchAppIdFromBundleId()) {
      if (auto callbackId = reportTo())
        delegate->sendPluginResult(
            TVLPluginResult::resultWithStatusMessageAsString(TVLResultStatus_Error, *message),
            callbackId);
      return;
    }
    if (then) runLoop->post(then);
  });
}

void LaunchReview::launch(const TVLInvokedUrlCommand& command) {
  try {
    {
      std::lock_guard lock(mutex_);
      // Recorded before the branches, as both read it back, and a start-up lookup still running
      // reports its failure to it.
      launchRequestCallbackId_ = command.callbackId();
    }
    json identifier = command.argumentAtIndex(0).value();
    if (isNull(identifier)) {
      retrieveAppIdAndLaunch();
    } else {
      launchAppStore(identifier);
    }
  } catch (const std::exception& exception) {
    handlePluginException(exception, command.callbackId());
  }
}

void LaunchReview::launchAppStore(const json& identifier) {
  std::optional<std::string> callbackId;
  {
    std::lock_guard lock(mutex_);
    // Copied under the lock and used outside it, so that no call into the opener runs with mutex_
    // held.
    callbackId = launchRequestCallbackId_;
  }
  openStorePage(identifier, callbackId);
}

// The page learns whether the desktop took the address: with no store application, nothing
// opens.
void LaunchReview::openStorePage(const json& identifier,
                                 const std::optional<std::string>& callbackId) {
  const auto& opener = platform().systemOpener;
  if (!opener) return handlePluginError("this system opens no store pages", callbackId);
  std::weak_ptr<TVLPlugin> weak = weak_from_this();
  opener->openURL(storePageURL(identifier),
                  [weak, callbackId](const SystemOpener::Failure& failure) {
                    auto self = weak.lock();
                    if (!self) return;
                    auto& review = static_cast<LaunchReview&>(*self);
                    if (failure) return review.handlePluginError(*failure, callbackId);
                    review.sendPluginResult(TVLPluginResult::resultWithStatus(TVLResultStatus_OK),
                                            callbackId);
                  });
}

// The lookup takes up to a minute, so it runs on the background queue and the page is opened
// on the main thread afterwards, answering the launch that asked for it.
void LaunchReview::retrieveAppIdAndLaunch() {
  std::optional<std::string> callbackId;
  {
    std::lock_guard lock(mutex_);
    // This launch keeps its own copy, so a second launch during the lookup does not receive the
    // first one's answer.
    callbackId = launchRequestCallbackId_;
  }
  std::weak_ptr<TVLPlugin> weak = weak_from_this();
  lookUpInBackground([callbackId] { return callbackId; },
                     [weak, callbackId] {
                       auto self = weak.lock();
                       if (!self) return;
                       auto& review = static_cast<LaunchReview&>(*self);
                       if (auto identifier = review.appStoreId())
                         review.openStorePage(*identifier, callbackId);
                     });
}

std::optional<json> LaunchReview::appStoreId() const {
  std::lock_guard lock(mutex_);
  return appStoreId_;
}

std::string LaunchReview::storePageURL(const json& identifier) const {
  const auto& facts = platform().deviceFacts;
  // Without device facts the version counts as 0, which selects the older address form below.
  double version = facts ? TVLSystemVersionFloatValue(facts->systemVersion()) : 0;
  // The identifier comes from the page: escaped, it cannot change the address's other parts.
  std::string id = escapedPart(identifierText(identifier));
  if (version >= 11)
    return "itms-apps://" + storeHost_ + "/xy/app/foo/id" + id + "?action=write-review";
  return "itms-apps://" + storeHost_ +
         "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=" + id +
         "&action=write-review";
}

// Blocks until the request ends, so it belongs on the background queue. Returns nothing once an
// identifier is stored, and otherwise the message for the page.
std::optional<std::string> LaunchReview::fetchAppIdFromBundleId() {
  if (appStoreId()) return std::nullopt;
  if (!httpClient_) return kUnknownError;  // as a request that got no answer
  HttpRequest request;
  request.url = lookupAddress_ + "/lookup?bundleId=" +
                escapedPart(bundleIdentifier_);
  request.timeoutSeconds = kLookupTimeout;
  request.ignoreCache = true;
  HttpResponse response = httpClient_->send(request);
  if (response.error || response.body.empty() || response.statusCode != 200) {
    // Only an answered status from 400 up is named: 404 gives "The server returned a 404 error",
    // while a transport error, an empty 200 or a 302 gives the general message.
    if (!response.error && response.statusCode >= 400)
      return fmt::format("The server returned a {} error", response.statusCode);
    return kUnknownError;
  }
  json body = json::parse(response.body.begin(), response.body.end(), nullptr, false);
  if (body.is_discarded()) return kNotJSON;
  // Stays null unless results holds an entry, and the bundleId test below then reports the
  // application as not found.
  json record;
  if (body.is_object()) {
    auto results = body.find("results");
    if (results != body.end() && results->is_array() && !results->empty()) record = results->back();
  }
  if (valueForKey("bundleId", record).is_null()) return kNotFound;
  // Taken only now, so the main thread does not wait for the lock during the request.
  std::lock_guard lock(mutex_);
  appStoreId_ = valueForKey("trackId", record);
  return std::nullopt;
}

// Looks a key up in a parsed object, or by scanning when the record is raw text. Null stands for a
// missing key or any other kind of record; the scan also gives null without a colon or a following
// comma.
json LaunchReview::valueForKey(const std::string& key, const json& record) {
  if (!record.is_string()) {
    if (!record.is_object()) return nullptr;
    auto it = record.find(key);
    return it == record.end() ? json() : *it;
  }
  const std::string& text = record.get_ref<const std::string&>();
  auto keyAt = text.find("\"" + key + "\"");
  if (keyAt == std::string::npos) return nullptr;
  auto colon = text.find(':', keyAt + key.size() + 2);
  if (colon == std::string::npos) return nullptr;
  auto start = colon + 1;
  auto comma = text.find(',', start);
  if (comma == std::string::npos) return nullptr;
  std::string value = trimmed(text.substr(start, comma - start));
  // A comma inside a quoted value is not its end: for "x,y" the first cut gives "x, which lacks
  // the closing quote, so the value is extended to the next comma. If none is left, the last cut
  // stands.
  while (!value.empty() && value.front() == '"' && value.back() != '"') {
    comma = text.find(',', comma + 1);
    if (comma == std::string::npos) break;
    value = trimmed(text.substr(start, comma - start));
  }
  value = trimmed(value, "\"");
  for (auto [from, to] : {std::pair{"\\\\", "\\"}, std::pair{"\\/", "/"}, std::pair{"\\\"", "\""},
                          std::pair{"\\n", "\n"}, std::pair{"\\r", "\r"}, std::pair{"\\t", "\t"},
                          std::pair{"\\f", "\f"}, std::pair{"\\b", "\b"}})
    replaceAll(value, from, to);
  return replaceUnicodeEscapes(value);
}

void LaunchReview::handlePluginError(const std::string& message,
                                     const std::optional<std::string>& callbackId) {
  sendPluginResult(TVLPluginResult::resultWithStatusMessageAsString(TVLResultStatus_Error, message),
                   callbackId);
}

void LaunchReview::handlePluginException(const std::exception& exception,
                                         const std::optional<std::string>& callbackId) {
  handlePluginError(exception.what(), callbackId);
}

void LaunchReview::rating(const TVLInvokedUrlCommand& command) {
  try {
    if (!reviewController_) {
      handlePluginError("This system has no in-app rating dialog", command.callbackId());
      return;
    }
    {
      std::lock_guard lock(mutex_);
      // Stored before the request, since the window notifications answer to this id and may come
      // while the request runs.
      ratingRequestCallbackId_ = command.callbackId();
    }
    reviewController_->requestReview();
    auto result = TVLPluginResult::resultWithStatusMessageAsString(TVLResultStatus_OK, "requested");
    // The callback stays open for the "shown" and "dismissed" answers that follow.
    result.setKeepCallbackAsBool(true);
    sendPluginResult(result, command.callbackId());
  } catch (const std::exception& exception) {
    handlePluginException(exception, command.callbackId());
  }
}

void LaunchReview::answerRating(const Notification& notification, const char* message,
                                bool keepCallback) {
  std::optional<std::string> callbackId;
  {
    std::lock_guard lock(mutex_);
    callbackId = ratingRequestCallbackId_;
  }
  try {
    // A notification without a className gives empty text and is dropped below; a className of
    // another type throws and is answered as an error.
    std::string className = notification.value.is_object()
                                ? notification.value.value("className", std::string())
                                : std::string();
    if (className != "MonitorObject" && className != "SKStoreReviewPresentationWindow") return;
    auto result = TVLPluginResult::resultWithStatusMessageAsString(TVLResultStatus_OK, message);
    result.setKeepCallbackAsBool(keepCallback);
    sendPluginResult(result, callbackId);
  } catch (const std::exception& exception) {
    handlePluginException(exception, callbackId);
  }
}

void LaunchReview::windowDidBecomeVisibleNotification(const Notification& notification) {
  answerRating(notification, "shown", true);
}

void LaunchReview::windowDidBecomeHiddenNotification(const Notification& notification) {
  // The last answer for a rating: the callback is released with it.
  answerRating(notification, "dismissed", false);
}

}  // namespace tvl
