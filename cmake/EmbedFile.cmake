# Writes OUTPUT, a C++ file defining the string_view SYMBOL with the bytes of INPUT.
file(READ "${INPUT}" content HEX)
string(LENGTH "${content}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${content}")
file(WRITE "${OUTPUT}"
  "#include <string_view>\nnamespace tvl {\nnamespace {\nconstexpr char kBytes[] = {${bytes} 0};\n}\n"
  "extern const std::string_view ${SYMBOL};\n"
  "const std::string_view ${SYMBOL}(kBytes, ${size});\n}  // namespace tvl\n")
