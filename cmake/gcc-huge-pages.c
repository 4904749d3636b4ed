/* Preloaded into GCC for the GCC check of the test files (korvan_gcc_check in
 * cmake/BuildSpeed.cmake): GCC's collected heap takes its pages straight from mmap, a megabyte
 * or more at a time, which glibc's huge-page setting does not reach, and a unit of a test
 * directory faults in about 180,000 fresh pages of 4 KB (a fifth of its CPU time, and most of
 * its system time). Asked for huge pages, such a mapping faults in 2 MB at once. GCC's output
 * is the same; only the kernel's paging changes. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/types.h>

typedef void* (*mmap_fn)(void*, size_t, int, int, int, off_t);

static void* advised(void* p, size_t length, int flags) {
  if (p != MAP_FAILED && (flags & MAP_ANONYMOUS) && length >= ((size_t)1 << 20))
    madvise(p, length, MADV_HUGEPAGE);
  return p;
}

void* mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset) {
  static mmap_fn next;
  if (!next) next = (mmap_fn)dlsym(RTLD_NEXT, "mmap");
  return advised(next(addr, length, prot, flags, fd, offset), length, flags);
}

void* mmap64(void* addr, size_t length, int prot, int flags, int fd, off_t offset) {
  static mmap_fn next;
  if (!next) next = (mmap_fn)dlsym(RTLD_NEXT, "mmap64");
  return advised(next(addr, length, prot, flags, fd, offset), length, flags);
}
