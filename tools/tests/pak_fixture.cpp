// pak_fixture: the console tests' archive maker, on the tests' one archive
// builder. `pak_fixture FILE` writes an archive of the NAME=DATA lines of
// its standard input (names kept as given, the data one after another, then
// the directory); `pak_fixture FILE --header FIELD=VALUE --record N:FIELD=VALUE
// ...` patches fields of FILE by name (FIELD: magic, dirOffset, dirLength;
// offset, size).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tests/support/archive_builder.h"
#include "tests/support/program_arguments.h"

namespace {

// Builds a test archive from lines of standard input, or changes named fields of an existing one.
// Without options, main feeds each line to an ArchiveBuilder; with them, it loads the file and
// lets Patch alter the bytes in memory. Both ways end in one write of the whole file, and bad
// input leaves through Usage with exit code 2 before that write.
[[noreturn]] void Usage(const std::string& why) {
  std::fprintf(stderr, "pak_fixture: %s\n", why.c_str());
  std::exit(2);
}

// Base 0 lets the prefix choose the base: 0x10 is 16, 010 is 8. Comparing used with the length
// refuses trailing text such as 12x; text with no number makes stoull throw, which main catches
// around Patch.
std::uint32_t Number(const std::string& text) {
  std::size_t used = 0;
  const unsigned long long value = std::stoull(text, &used, 0);
  if (used != text.size() || value > 0xFFFFFFFFull) Usage("not a 32-bit number: " + text);
  return static_cast<std::uint32_t>(value);
}

void Patch(std::string& bytes, const std::string& kind, const std::string& what) {
  const std::size_t equals = what.find('=');
  if (equals == std::string::npos) Usage("FIELD=VALUE expected: " + what);
  const std::uint32_t value = Number(what.substr(equals + 1));
  if (kind == "--header") {
    const std::string field = what.substr(0, equals);
    if (field == "magic") return PatchHeader(bytes, HeaderField::Magic, value);
    if (field == "dirOffset") return PatchHeader(bytes, HeaderField::DirOffset, value);
    if (field == "dirLength") return PatchHeader(bytes, HeaderField::DirLength, value);
    Usage("no header field " + field);
  }
  // For 2:size=0x10 the colon is at 1 and the equals sign at 6, giving record 2, field size and
  // value 16. A colon after the equals sign belongs to the value and does not count.
  const std::size_t colon = what.find(':');
  if (kind != "--record" || colon == std::string::npos || colon > equals)
    Usage("--header FIELD=VALUE or --record N:FIELD=VALUE expected");
  const std::uint32_t record = Number(what.substr(0, colon));
  const std::string field = what.substr(colon + 1, equals - colon - 1);
  if (field == "offset") return PatchRecord(bytes, record, RecordField::Offset, value);
  if (field == "size") return PatchRecord(bytes, record, RecordField::Size, value);
  Usage("no record field " + field);
}

}  // namespace

int main(int argc, char** argv) {
  ProgramArguments arguments("pak_fixture",
                             "writes FILE from the NAME=DATA lines of the standard input, or patches its fields");
  arguments.Option("--header", "FIELD=VALUE", "set a header field (magic, dirOffset, dirLength)", true)
      .Option("--record", "N:FIELD=VALUE", "set a field of record N (offset, size)", true)
      .Operands("FILE", 1, 1);
  arguments.Parse(argc, argv);
  const std::string file = arguments.operands()[0];
  std::string bytes;
  if (arguments.given().empty()) {
    ArchiveBuilder builder;
    for (std::string line; std::getline(std::cin, line);) {
      // Only the first equals sign divides the line, so a=b=c stores b=c under the name a.
      const std::size_t equals = line.find('=');
      if (equals == std::string::npos) Usage("NAME=DATA expected: " + line);
      builder.Add(line.substr(0, equals), line.substr(equals + 1));
    }
    bytes = builder.Build();
  } else {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A failed open leaves the stream neither good nor at its end, which stops the run before the
    // file is created or truncated below.
    if (!in.good() && !in.eof()) Usage("cannot read " + file);
    try {
      for (const auto& [option, value] : arguments.given()) Patch(bytes, option, value);
    } catch (const std::exception& e) {
      Usage(e.what());
    }
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so the check after it also sees a write that fails late.
  out.close();
  if (out.fail()) Usage("cannot write " + file);
  return 0;
}
