/*
 * Feeds an XML document to a delegate through expat, whose C callbacks reach the delegate by way
 * of a Reading. `parseFile` reads the whole file into memory and passes it to `parseText`.
 */
#include "runtime/TVLXMLParser.h"

#include <expat.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace tvl {

namespace {

struct ParserDeleter {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// Can live on the stack of `parseText`, because expat makes its callbacks before `XML_Parse`
// returns.
struct Reading {
  XML_Parser parser;
  TVLXMLParserDelegate& delegate;
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  TVLXMLAttributes map;
  // Names and values alternate up to a null, so {"id", "7", null} gives one entry, "id" to "7".
  for (int i = 0; attributes[i]; i += 2) map[attributes[i]] = attributes[i + 1];
  auto& reading = *static_cast<Reading*>(data);
  reading.delegate.setCurrentLine(int(XML_GetCurrentLineNumber(reading.parser)));
  reading.delegate.didStartElement(name, map);
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
  static_cast<Reading*>(data)->delegate.didEndElement(name);
}

void XMLCALL onCharacters(void* data, const XML_Char* characters, int length) {
  // The text has no terminating null, hence the length. Expat may deliver one run of text in
  // several calls.
  static_cast<Reading*>(data)->delegate.foundCharacters(
      std::string(characters, std::size_t(length)));
}

}  // namespace

bool TVLXMLParser::parseText(const std::string& text, TVLXMLParserDelegate& delegate) {
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate("UTF-8"));
  if (!parser) return false;
  Reading reading{parser.get(), delegate};
  XML_SetUserData(parser.get(), &reading);
  XML_SetElementHandler(parser.get(), onStart, onEnd);
  XML_SetCharacterDataHandler(parser.get(), onCharacters);
  bool parsed = XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), XML_TRUE) !=
                XML_STATUS_ERROR;
  // Elements fed to the delegate after the document thus do not carry its last line number.
  delegate.setCurrentLine(0);
  if (!parsed) {
    // Expat counts columns from 0.
    delegate.parseErrorOccurred(TVLXMLError{XML_ErrorString(XML_GetErrorCode(parser.get())),
                                            int(XML_GetCurrentLineNumber(parser.get())),
                                            int(XML_GetCurrentColumnNumber(parser.get())) + 1});
    return false;
  }
  return true;
}

bool TVLXMLParser::parseFile(const std::filesystem::path& path, TVLXMLParserDelegate& delegate) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  return parseText(content.str(), delegate);
}

}  // namespace tvl
