// A stand-in for the XML checker's library, for the tests: it exports the
// four functions the program calls (all but cpsnFreeLib when built as the
// partial one), writes an HTML report beside itself naming the checked
// file, and notes each call in "calls.txt". A file "init_fails" beside it
// makes the initialisation fail.
#include <cstdio>
#include <cstring>
#include <string>

#if defined(_WIN32)
#define KV_EXPORT extern "C" __declspec(dllexport)
#else
#define KV_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {
std::string folder;

void Note(const char* what) {
  if (FILE* f = std::fopen((folder + "/calls.txt").c_str(), "a")) {
    std::fputs(what, f);
    std::fputs("\n", f);
    std::fclose(f);
  }
}
}  // namespace

KV_EXPORT int cpsnInitLib(int zero, const char* libraryFolder) {
  folder = libraryFolder ? libraryFolder : "";
  Note("init");
  if (zero != 0) return 2;
  if (FILE* f = std::fopen((folder + "/init_fails").c_str(), "r")) {
    std::fclose(f);
    return 1;
  }
  return 0;
}

KV_EXPORT void cpsnValidateZ(const char* xmlFile) {
  Note("validate");
  long size = -1;
  if (FILE* in = std::fopen(xmlFile, "rb")) {
    std::fseek(in, 0, SEEK_END);
    size = std::ftell(in);
    std::fclose(in);
  }
  if (FILE* f = std::fopen((folder + "/report.html").c_str(), "w")) {
    std::fprintf(f, "<html><body><h1>Protocol</h1><p>File: %s</p><p>Size: %ld</p><p>Errors: 0</p></body></html>\n",
                 xmlFile, size);
    std::fclose(f);
  }
}

KV_EXPORT void cpsnGetLogFileName(const char* xmlFile, char* buffer, int* length, int one) {
  (void)xmlFile;
  Note("logname");
  const std::string path = folder + "/report.html";
  std::strncpy(buffer, path.c_str(), 1023);
  buffer[1023] = '\0';
  if (length) *length = int(path.size());
  (void)one;
}

#ifndef KV_FAKE_PARTIAL
KV_EXPORT void cpsnFreeLib() { Note("free"); }
#endif
