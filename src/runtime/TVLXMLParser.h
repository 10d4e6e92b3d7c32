#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tvl {

using TVLXMLAttributes = std::map<std::string, std::string>;

// The value of attribute `name`, or nothing when the element does not carry it.
inline std::optional<std::string> TVLXMLAttribute(const TVLXMLAttributes& attributes,
                                                  const std::string& name) {
  auto it = attributes.find(name);
  if (it == attributes.end()) return std::nullopt;
  return it->second;
}

// Where and why a document stopped being readable; lines and columns count from 1.
struct TVLXMLError {
  std::string message;
  int line = 0;
  int column = 0;
};

// Receives the events of an XML document as it is read.
class TVLXMLParserDelegate {
 public:
  virtual ~TVLXMLParserDelegate() = default;
  virtual void didStartElement(const std::string& name, const TVLXMLAttributes& attributes) = 0;
  virtual void didEndElement(const std::string& name) = 0;
  virtual void parseErrorOccurred(const TVLXMLError& /*error*/) {}
  // Text between tags, in pieces as the reader meets them.
  virtual void foundCharacters(const std::string& /*characters*/) {}

  // The line of the element being reported, counted from 1; 0 for one no document holds.
  int currentLine() const { return currentLine_; }
  void setCurrentLine(int line) { currentLine_ = line; }

 private:
  int currentLine_ = 0;
};

// Event-driven reading of a document; reading stops at the first error, and what was
// delivered before it stands. Namespaces are not expanded.
class TVLXMLParser {
 public:
  // False when the file cannot be read or the document is malformed.
  static bool parseFile(const std::filesystem::path& path, TVLXMLParserDelegate& delegate);
  static bool parseText(const std::string& text, TVLXMLParserDelegate& delegate);
};

}  // namespace tvl
