/*
 * Judges how many descriptors are left from the number of one just opened.
 */
#include "platform/Descriptors.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tvl {

bool leavesDescriptorsSpare(int fd) {
  struct rlimit limit;
  // With a limit of 1024, descriptor 991 passes and 992 does not.
  return getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
         rlim_t(fd) + rlim_t(kSpareDescriptors) < limit.rlim_cur;
}

bool descriptorsToSpare() {
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool spare = leavesDescriptorsSpare(fd);
  close(fd);
  return spare;
}

}  // namespace tvl
