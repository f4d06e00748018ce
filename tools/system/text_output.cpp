// PrintOut and PrintErr: formatted text through WriteText; the reason that
// names the plug-in's code page.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/system/system.h"

namespace pakcli {

namespace {

// Formats a printf-style message in full before passing it to WriteText in one call, so long text
// is not cut. PrintOut and PrintErr only open the argument list and choose the stream; a
// formatting error writes nothing.
void Print(std::FILE* stream, const char* format, va_list arguments) {
  va_list again;
  // The first vsnprintf uses up arguments, so a second pass needs this copy, which va_end must
  // close on every path.
  va_copy(again, arguments);
  char small[512];
  const int length = std::vsnprintf(small, sizeof small, format, arguments);
  if (length < 0) {
    va_end(again);
    return;
  }
  // The length excludes the terminator: 511 still fits small, 512 takes a vector of 513.
  if (static_cast<std::size_t>(length) < sizeof small) {
    WriteText(stream, small, static_cast<std::size_t>(length));
  } else {
    std::vector<char> large(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    WriteText(stream, large.data(), static_cast<std::size_t>(length));
  }
  va_end(again);
}

}  // namespace

std::string CodePageCannotHold() {
  return "code page " + std::to_string(AnsiCodePage()) + " cannot hold the name";
}

void PrintOut(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Print(stdout, format, arguments);
  va_end(arguments);
}

void PrintErr(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Print(stderr, format, arguments);
  va_end(arguments);
}

}  // namespace pakcli
