/*
 * Generates a starter application from an identifier and a display name. Each document is built as
 * a string in memory by its own method, and write() puts them on disk beside the embedded bridge
 * script and its declarations. It checks the identifier and the target folder before creating
 * anything, then makes the subfolders the files need. The URL scheme is derived from the
 * identifier on demand, and the beep is computed sample by sample.
 */
#include "app/AppFolderTemplate.h"

#include <fmt/format.h>
#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>

#include "app/EmbeddedFiles.h"
#include "platform/Text.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {

// Builds a new string in one pass, so the ampersands it inserts are not escaped again. Both quote
// marks are covered, which lets the result stand in attributes as well as in text.
std::string escapeMarkup(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// `value` as `bytes` little-endian bytes, as WAV headers and samples are written.
void appendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  // The lowest byte goes first: 22050 is 0x5622 and is written as 22 56.
  for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
}

bool writeFile(const fs::path& path, const std::string& content, std::string& error) {
  std::ofstream file(path, std::ios::binary);
  file << content;
  // Flushing here brings out errors that buffering would hide until the destructor, such as a full
  // disk; a file that failed to open ends up here too.
  if (file.flush()) return true;
  error = "cannot write " + path.string();
  return false;
}

}  // namespace

AppFolderTemplate::AppFolderTemplate(std::string identifier, std::string name)
    : identifier_(std::move(identifier)), name_(std::move(name)) {}

std::string AppFolderTemplate::urlScheme() const {
  // Without a dot, rfind gives npos, and adding 1 wraps to 0, so the whole identifier is taken.
  std::string last = identifier_.substr(identifier_.rfind('.') + 1);
  std::string scheme;
  for (char c : last) {
    // Other characters are dropped: org.example.My_App gives "myapp".
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-')
      scheme += asciiLower(c);
  }
  // A URL scheme must begin with a letter, so a last part of "_2048" becomes "app-2048".
  if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0]))) scheme = "app-" + scheme;
  return scheme;
}

std::string AppFolderTemplate::configXML() const {
  // Every service of the host, under the names pages use.
  std::string features;
  // parse() and at() throw if the embedded list is malformed or an entry lacks its service or
  // class.
  for (const auto& service : nlohmann::json::parse(kBuiltInServices)) {
    features += fmt::format("  <feature name=\"{}\">\n    <param name=\"ios-package\" value=\"{}\" />\n",
                            service.at("service").get<std::string>(), service.at("class").get<std::string>());
    if (service.value("onload", false)) features += "    <param name=\"onload\" value=\"true\" />\n";
    features += "  </feature>\n";
  }
  // The feature block goes in as markup, unescaped, while the identifier and name are escaped
  // because they are plain text.
  return fmt::format(R"(<?xml version='1.0' encoding='utf-8'?>
<widget id="{0}" version="1.0.0">
  <name>{1}</name>
  <content src="index.html" />
  <preference name="scheme" value="app" />
  <preference name="hostname" value="localhost" />
  <preference name="AllowInlineMediaPlayback" value="true" />
  <!-- The status bar strip above the page rather than over its top. -->
  <preference name="StatusBarOverlaysWebView" value="false" />
{2}
  <allow-intent href="http://*/*" />
  <allow-intent href="https://*/*" />
  <allow-intent href="mailto:*" />
</widget>
)",
                     escapeMarkup(identifier_), escapeMarkup(name_), features);
}

std::string AppFolderTemplate::infoJSON() const {
  // ordered_json keeps the keys in the order written here, where plain json would sort them.
  nlohmann::ordered_json info = {
      {"CFBundleDisplayName", name_},
      {"CFBundleName", name_},
      {"CFBundleIdentifier", identifier_},
      {"CFBundleExecutable", urlScheme()},
      {"CFBundleShortVersionString", "1.0.0"},
      {"CFBundleVersion", "1"},
      {"BackgroundColor", "#FFFFFF"},
      {"SplashScreenBackgroundColor", "#3B5BDB"},
      // Without a reason to give, the user is never asked and location requests fail.
      {"NSLocationWhenInUseUsageDescription", "Shows where you are while the app is open."},
      {"UISupportedInterfaceOrientations",
       {"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft",
        "UIInterfaceOrientationLandscapeRight"}},
      {"CFBundleURLTypes", {{{"CFBundleURLName", identifier_},
                             {"CFBundleURLSchemes", {urlScheme()}}}}},
  };
  // dump() does the JSON escaping, so the name goes in raw; it must be valid UTF-8, or dump()
  // throws.
  return info.dump(2) + "\n";
}

std::string AppFolderTemplate::indexHTML() const {
  // Doubled braces come out of fmt as single ones; a lone brace added to the CSS or script would
  // be read as a placeholder.
  return fmt::format(R"(<!doctype html>
<html lang="en">
<head>
  <meta charset="utf-8">
  <meta name="viewport" content="width=device-width, initial-scale=1">
  <title>{0}</title>
  <style>
    body {{ font: 16px/1.5 system-ui, sans-serif; margin: 0; padding: 2rem; color: #1c1e26; }}
    h1 {{ font-size: 1.6rem; margin: 0 0 1rem; }}
    .state {{ color: #3b5bdb; font-weight: 600; }}
  </style>
</head>
<body>
  <h1>{0}</h1>
  <p>Bridge: <span id="state" class="state">starting…</span></p>
  <p id="device"></p>
  <script src="tavolin.js"></script>
  <script>
    document.addEventListener('deviceready', async () => {{
      document.getElementById('state').textContent = 'ready';
      tavolin.console.log(document.title + ' is ready');
      try {{
        const device = await tavolin.device.getInfo();
        document.getElementById('device').textContent =
          device.manufacturer + ' ' + device.model + ', ' + device.platform + ' ' + device.version;
      }} catch (error) {{
        document.getElementById('device').textContent = String(error);
      }}
    }});
  </script>
</body>
</html>
)",
                     escapeMarkup(name_));
}

// 0.15 s of 880 Hz, faded in and out over 5 ms so that it starts and ends without a click;
// 16-bit mono PCM at 22,050 Hz.
std::string AppFolderTemplate::beepWAV() {
  constexpr std::uint32_t kRate = 22050;
  // Integer arithmetic: 22050 * 15 / 100 gives 3307 samples.
  constexpr std::uint32_t kSamples = kRate * 15 / 100;
  constexpr double kFadeSamples = kRate / 200.0;
  constexpr double kFrequency = 880;
  constexpr double kAmplitude = 0.4 * 32767;
  std::string samples;
  for (std::uint32_t i = 0; i < kSamples; ++i) {
    // The smallest of full level, fade-in and fade-out wins. The fade lasts 110.25 samples, so
    // sample 55 has a level of about 0.5, and samples 0 and 3306 are exactly 0. The unsigned
    // subtraction cannot wrap, as i stays below kSamples.
    double envelope = std::min({1.0, i / kFadeSamples, (kSamples - 1 - i) / kFadeSamples});
    double wave = std::sin(2 * std::numbers::pi * kFrequency * i / kRate);
    auto sample = static_cast<std::int16_t>(std::lround(kAmplitude * envelope * wave));
    // Going through uint16_t keeps the two's complement bits of negative samples: -2 becomes
    // 0xFFFE, written FE FF.
    appendLittleEndian(samples, static_cast<std::uint16_t>(sample), 2);
  }
  std::string wav = "RIFF";
  // Counts everything after this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for the
  // data chunk's header, then the samples. With 6614 sample bytes that is 6650.
  appendLittleEndian(wav, 36 + std::uint32_t(samples.size()), 4);
  wav += "WAVEfmt ";
  appendLittleEndian(wav, 16, 4);         // format chunk size
  appendLittleEndian(wav, 1, 2);          // PCM
  appendLittleEndian(wav, 1, 2);          // channels
  appendLittleEndian(wav, kRate, 4);      // samples per second
  appendLittleEndian(wav, kRate * 2, 4);  // bytes per second
  appendLittleEndian(wav, 2, 2);          // bytes per sample
  appendLittleEndian(wav, 16, 2);         // bits per sample
  wav += "data";
  appendLittleEndian(wav, std::uint32_t(samples.size()), 4);
  return wav + samples;
}

bool AppFolderTemplate::isValidIdentifier(const std::string& identifier) {
  return g_application_id_is_valid(identifier.c_str());
}

std::optional<std::string> AppFolderTemplate::identifierProblem(const std::string& identifier) {
  if (isValidIdentifier(identifier)) return std::nullopt;
  return fmt::format(
      "\"{}\" is not a valid application id: use dot-separated names of letters, "
      "digits, \"_\" and \"-\", such as org.example.MyApp",
      identifier);
}

// The identifier is checked first, so a bad one leaves the disk untouched.
bool AppFolderTemplate::write(const fs::path& folder, std::string& error) const {
  if (auto problem = identifierProblem(identifier_)) {
    error = *problem;
    return false;
  }
  std::error_code code;
  // An empty existing folder is accepted. If its contents cannot be listed, is_empty returns false
  // and the folder is refused.
  if (fs::exists(folder, code) && !fs::is_empty(folder, code)) {
    error = folder.string() + " exists and is not empty";
    return false;
  }
  for (const char* sub : {"www", "TVLNotification.bundle"}) {
    // Also creates the folder itself and any missing parents; a directory that already exists is
    // no error.
    fs::create_directories(folder / sub, code);
    if (code) {
      error = "cannot make " + (folder / sub).string() + ": " + code.message();
      return false;
    }
  }
  // Stops at the first file that fails, with error naming it. What was already made stays, so a
  // second attempt on the same folder is refused as not empty until it is cleared.
  return writeFile(folder / "config.xml", configXML(), error) &&
         writeFile(folder / "Info.json", infoJSON(), error) &&
         writeFile(folder / "www" / "index.html", indexHTML(), error) &&
         writeFile(folder / "www" / "tavolin.js", std::string(kTavolinJS), error) &&
         writeFile(folder / "www" / "tavolin.d.ts", std::string(kTavolinDeclarations), error) &&
         writeFile(folder / "TVLNotification.bundle" / "beep.wav", beepWAV(), error);
}

}  // namespace tvl
