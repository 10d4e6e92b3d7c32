/*
 * Keeps an application folder in a fresh temporary directory that is removed along with the
 * object.
 */
#include "support/TestApp.h"

#include <cstdlib>
#include <fstream>

namespace tvl::test {

namespace fs = std::filesystem;

TestApp::TestApp() {
  std::string pattern = (fs::temp_directory_path() / "tavolin-app-XXXXXX").string();
  // mkdtemp fills in the X's in place, so it needs a writable string.
  root_ = mkdtemp(pattern.data());
}

TestApp::~TestApp() {
  std::error_code error;
  // The error code keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, error);
}

void TestApp::write(const std::string& relativePath, const std::string& content) const {
  fs::path path = root_ / relativePath;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

void TestApp::writeConfig(const std::string& elements) const {
  write("config.xml", "<?xml version='1.0' encoding='utf-8'?>\n<widget id='org.tavolin.test' "
                      "version='1.0.0'>\n" + elements + "\n</widget>\n");
}

}  // namespace tvl::test
