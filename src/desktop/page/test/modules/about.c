// A module whose about record and imports the tests choose when building it:
//   -DABOUT='"{\"abi\":3}"'   the about text
//   -DSTRANGE                 imports one name outside the granted list
//   -DHIGH                    places every answer above 2^31 in a memory that large
typedef unsigned long size_t;
typedef unsigned long long u64;

#ifdef STRANGE
__attribute__((import_module("kavrin"), import_name("kv_secret"))) int kv_secret(void);
#endif

static const char about[] = ABOUT;
static unsigned char heap[1 << 16];
static size_t used;

static unsigned char* reserve(int length) {
#ifdef HIGH
  static size_t high = 0x80000000u;
  unsigned char* at = (unsigned char*)high;
  high += (size_t)length;
  return at;
#else
  unsigned char* at = heap + used;
  used += (size_t)length;
  return at;
#endif
}

__attribute__((export_name("kv_alloc"))) unsigned char* kv_alloc(int length) {
  return length < 1 ? 0 : reserve(length);
}

__attribute__((export_name("kv_free"))) void kv_free(unsigned char* pointer, int length) {
  (void)pointer;
  (void)length;
}

__attribute__((export_name("kv_about"))) u64 kv_about(void) {
#ifdef STRANGE
  if (kv_secret()) return 0;
#endif
  const size_t length = sizeof about - 1;
  unsigned char* at = reserve((int)length);
  for (size_t i = 0; i < length; ++i) at[i] = (unsigned char)about[i];
  return ((u64)(size_t)at << 32) | length;
}

// The report module's two further exports, answering nothing.
__attribute__((export_name("kv_report"))) u64 kv_report(unsigned char* bundle, int length) {
  (void)bundle;
  (void)length;
  return 0;
}

__attribute__((export_name("kv_export"))) u64 kv_export(void) { return 0; }
