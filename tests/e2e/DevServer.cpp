// A dev server that a test starts after the launcher: it answers "/" with the page given, on
// the port given, until it is ended (or for a minute at most). With --unused-port it prints a
// port on which nothing listens.
// DevServer PORT PAGE_FILE | DevServer --unused-port
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/LocalHttpServer.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--unused-port") {
    std::printf("%d\n", tvl::test::LocalHttpServer::unusedPort());
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: DevServer PORT PAGE_FILE | DevServer --unused-port\n");
    return 64;
  }
  std::ifstream file(argv[2], std::ios::binary);
  std::string page(std::istreambuf_iterator<char>(file), {});
  tvl::test::LocalHttpServer server(std::stoi(argv[1]));
  server.answer("/", {200, page, {{"Content-Type", "text/html; charset=utf-8"}}});
  pause();
}
