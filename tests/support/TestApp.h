#pragma once

#include <filesystem>
#include <string>

namespace tvl::test {

// An application folder in a fresh temporary folder, removed with the object.
class TestApp {
 public:
  TestApp();
  ~TestApp();
  TestApp(const TestApp&) = delete;
  TestApp& operator=(const TestApp&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // Writes a file below the folder, making its folders.
  void write(const std::string& relativePath, const std::string& content) const;
  // config.xml with these elements inside <widget>.
  void writeConfig(const std::string& elements) const;

 private:
  std::filesystem::path root_;
};

}  // namespace tvl::test
