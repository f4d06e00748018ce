// pak_map_read: the mount tests' reader by mmap, as game engines read their
// data. `pak_map_read FILE` maps FILE whole and writes its bytes to the
// standard output; exit 1 when it cannot be mapped.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/program_arguments.h"

int main(int argc, char** argv) {
  ProgramArguments arguments("pak_map_read", "writes the bytes of FILE, read through mmap, to stdout");
  arguments.Operands("FILE", 1, 1);
  arguments.Parse(argc, argv);
  const int fd = open(arguments.operands()[0].c_str(), O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    std::perror("pak_map_read: open");
    return 1;
  }
  if (st.st_size == 0) return 0;
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  void* const view = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) {
    std::perror("pak_map_read: mmap");
    return 1;
  }
  const bool written = std::fwrite(view, 1, size, stdout) == size && std::fflush(stdout) == 0;
  munmap(view, size);
  close(fd);
  return written ? 0 : 1;
}
