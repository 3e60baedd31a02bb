/* Expands bridge buffers (files) and prints for each one line: its name, the output's
   length and hash. Built with LOAD_DLL, it takes the expansion from the DLL named first,
   loaded with LoadLibrary as rustc loads a proc macro (with no FILE, only loaded), and
   first runs the DLL's self_check if it has one; otherwise it is linked in.
     expand_corpus [DLL] FILE...  */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef uint64_t (*hash_expand_fn)(const uint8_t*, size_t, size_t*);

#ifdef LOAD_DLL
#include <windows.h>
static hash_expand_fn load(int* argc, char*** argv) {
  HMODULE dll = *argc > 1 ? LoadLibraryA((*argv)[1]) : NULL;
  if (dll == NULL) {
    printf("LoadLibrary failed: error %lu\n", (unsigned long)GetLastError());
    exit(1);
  }
  --*argc, ++*argv;
  int (*self_check)(void) = (int (*)(void))(void (*)(void))GetProcAddress(dll, "self_check");
  if (self_check != NULL && self_check() != 0) {
    printf("self_check failed\n");
    exit(1);
  }
  if (*argc == 1) exit(0);
  return (hash_expand_fn)(void (*)(void))GetProcAddress(dll, "hash_expand");
}
#else
uint64_t hash_expand(const uint8_t*, size_t, size_t*);
static hash_expand_fn load(int* argc, char*** argv) {
  (void)argc, (void)argv;
  return hash_expand;
}
#endif

static uint8_t buffer[1 << 22];

int main(int argc, char** argv) {
  hash_expand_fn expand = load(&argc, &argv);
  if (expand == NULL) return printf("no hash_expand\n"), 1;
  for (int i = 1; i < argc; i++) {
    FILE* file = fopen(argv[i], "rb");
    if (file == NULL) return printf("cannot read %s\n", argv[i]), 1;
    size_t len = fread(buffer, 1, sizeof buffer, file);
    fclose(file);
    size_t out_len = 0;
    uint64_t hash = expand(buffer, len, &out_len);
    const char* name = strrchr(argv[i], '/');
    printf("%s out=%lu fnv=%016llx\n", name ? name + 1 : argv[i], (unsigned long)out_len,
           (unsigned long long)hash);
  }
  return 0;
}
