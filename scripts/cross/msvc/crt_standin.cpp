// The few parts of the MSVC runtime's static libraries that the engine's objects use, for
// linking them into a DLL without Visual Studio; the rest comes from wine's ucrtbase.dll
// and vcruntime140.dll through import libraries made from the .def files beside this.
// Single-threaded use only: no thread_local destructors run.
#include <cstddef>
#include <new>

typedef unsigned long long u64;

extern "C" {
// /GS stack cookies.
u64 __security_cookie = 0x2B992DDFA232ull;
void __cdecl abort(void);
void __security_check_cookie(u64 cookie) {
  if (cookie != __security_cookie) abort();
}
int __cdecl __tlregdtor(void (*)(void)) { return 0; }
void __stdcall __dyn_tls_init(void*, unsigned long, void*) {}

// snprintf is an inline function of the UCRT's headers, over __stdio_common_vsprintf.
int __cdecl __stdio_common_vsprintf(u64 options, char* buf, size_t n, const char* format,
                                    void* locale, char* args);
int __cdecl snprintf(char* buf, size_t n, const char* format, ...) {
  char* args;
  __builtin_va_start(args, format);
  int r = __stdio_common_vsprintf(2 /* C99 truncation */, buf, n, format, nullptr, args);
  __builtin_va_end(args);
  return r < 0 ? -1 : r;
}

// The static TLS directory that the loader reads (lld-link points the PE header at it).
unsigned long _tls_index = 0;
#pragma section(".tls", read, write)
#pragma section(".tls$ZZZ", read, write)
#pragma section(".CRT$XLA", read)
#pragma section(".CRT$XLZ", read)
__declspec(allocate(".tls")) char _tls_start = 0;
__declspec(allocate(".tls$ZZZ")) char _tls_end = 0;
typedef void (*tls_callback)(void*, unsigned long, void*);
__declspec(allocate(".CRT$XLA")) tls_callback __xl_a = nullptr;
__declspec(allocate(".CRT$XLZ")) tls_callback __xl_z = nullptr;
struct TlsDirectory {
  u64 start, end, index, callbacks;
  unsigned long zero_fill, characteristics;
};
extern const TlsDirectory _tls_used = {(u64)&_tls_start, (u64)&_tls_end, (u64)&_tls_index,
                                       (u64)(&__xl_a + 1), 0, 0};
void* __cdecl malloc(size_t);
void __cdecl free(void*);
}

void* __cdecl operator new(size_t n) {
  void* p = malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
void __cdecl operator delete(void* p) noexcept { free(p); }
void __cdecl operator delete(void* p, size_t) noexcept { free(p); }
std::exception::~exception() noexcept {}
const char* std::exception::what() const noexcept { return "exception"; }
const char* std::bad_alloc::what() const noexcept { return "bad allocation"; }

// The vtable of type_info, which the RTTI descriptors of thrown types point at.
static void type_info_destructor() {}
extern "C" void* const type_info_vftable[1] __asm__("??_7type_info@@6B@") = {
    (void*)&type_info_destructor};
