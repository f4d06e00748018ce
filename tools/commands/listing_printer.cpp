// ListingPrinter: `pak list` output formatted record by record.
#include "tools/commands/listing_printer.h"

#include <cstring>
#include <string>

#include "tools/commands/json_text.h"
#include "tools/plan/archive_items.h"
#include "tools/plan/entry_filter.h"
#include "tools/system/system.h"

namespace pakcli {

namespace {

// Output is handed to the stream in blocks of about this size.
constexpr std::size_t BlockSize = 64 * 1024;

// The most a record adds beside its path: the JSON text around it (or the
// padded size column and the line end) and a 32-bit size in decimal.
constexpr std::size_t RecordFrame = 48;

char* PutText(char* out, const char* text) {
  const std::size_t length = std::strlen(text);
  std::memcpy(out, text, length);
  return out + length;
}

// `value` in decimal, right-aligned in `width` columns (none when 0).
char* PutNumber(char* out, DWORD value, std::size_t width) {
  char digits[10];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (; width > count; --width) *out++ = ' ';
  while (count > 0) *out++ = digits[--count];
  return out;
}

}  // namespace

ListingPrinter::ListingPrinter(HostServices& host, ListingForm form, std::FILE* out)
    : host_(host), form_(form), out_(out), buffer_(BlockSize + 1024) {
  if (form_ == ListingForm::Json) Put("[", 1);
}

// The plug-in clears the listing before its first record; nothing has been
// written by then.
void ListingPrinter::OnClearListing() {}

BOOL ListingPrinter::OnAddFileRecord(const char* directory, HostFileRecord* record) {
  if (filter_ != nullptr && !filter_->Takes(ListedPath(directory, record->name))) {
    host_.FreeMemory(record->name);
    return TRUE;
  }
  // A folder part with an empty component (a leading '/' or a doubled
  // separator in the stored name) is shown as a file manager shows it.
  const std::size_t folderLength = std::strlen(directory);
  Text folder{directory, folderLength};
  std::string cleaned;
  if (folderLength != 0 && (directory[0] == '\\' || directory[folderLength - 1] == '\\' ||
                            std::strstr(directory, "\\\\") != nullptr)) {
    cleaned = ListedPath(directory, "");  // ends with '\' unless empty
    if (!cleaned.empty()) cleaned.pop_back();
    folder = Text{cleaned.data(), cleaned.size()};
  }
  const Text name{record->name, std::strlen(record->name)};
  const std::size_t pathLength = folder.length + 1 + name.length;
  const std::size_t pathMost =
      pathLength * (form_ == ListingForm::Json ? JsonCharacterMost : TerminalCharacterMost);
  char* out = Room(pathMost + RecordFrame);
  char* const start = out;
  if (form_ == ListingForm::Json) {
    out = PutText(out, empty_ ? "\n  {\"path\": \"" : ",\n  {\"path\": \"");
    out = PutJsonPath(out, folder, name);
    out = PutText(out, "\", \"size\": ");
    out = PutNumber(out, record->size, 0);
    *out++ = '}';
  } else {
    out = PutNumber(out, record->size, 10);
    *out++ = ' ';
    *out++ = ' ';
    out = PutPath(out, folder, name);
    *out++ = '\n';
  }
  used_ += static_cast<std::size_t>(out - start);
  empty_ = false;
  // The name memory is the host's once the record is accepted.
  host_.FreeMemory(record->name);
  if (used_ >= BlockSize) WriteBuffer();
  return TRUE;
}

// At least `most` bytes free behind what is buffered.
char* ListingPrinter::Room(std::size_t most) {
  if (buffer_.size() - used_ < most) buffer_.resize(used_ + most);
  return buffer_.data() + used_;
}

// The entry's path with '/' between components, as pak shows names, where
// the plug-in's host form has '\'; in the terminal's form of text.
char* ListingPrinter::PutPath(char* out, Text folder, Text name) {
  char* const start = out;
  std::memcpy(out, folder.text, folder.length);
  out += folder.length;
  if (folder.length != 0) *out++ = '\\';
  std::memcpy(out, name.text, name.length);
  out += name.length;
  bool ascii = true;
  for (char* c = start; c != out; ++c) {
    if (*c == '\\') *c = '/';
    ascii = ascii && static_cast<unsigned char>(*c) < 0x80;
  }
  if (ascii) return out;
  // Room was made for the longest form of every character.
  const std::string shown = TerminalText(std::string(start, out));
  std::memcpy(start, shown.data(), shown.size());
  return start + shown.size();
}

// The same inside a JSON string: printable ASCII as it is, the rest escaped.
char* ListingPrinter::PutJsonPath(char* out, Text folder, Text name) {
  const auto put = [&out](Text part) {
    for (std::size_t i = 0; i < part.length; ++i) {
      const char c = part.text[i];
      if (c == '\\') {
        *out++ = '/';
      } else if (c >= 0x20 && c < 0x7F && c != '"') {
        *out++ = c;
      } else {
        out = PutJsonCharacter(out, c);
      }
    }
  };
  put(folder);
  if (folder.length != 0) *out++ = '/';
  put(name);
  return out;
}

void ListingPrinter::Put(const char* text, std::size_t length) {
  std::memcpy(Room(length), text, length);
  used_ += length;
}

void ListingPrinter::WriteBuffer() {
  if (used_ > 0 && !WriteText(out_, buffer_.data(), used_)) writeFailed_ = true;
  used_ = 0;
}

bool ListingPrinter::Finish() {
  if (form_ == ListingForm::Json) {
    if (empty_) {
      Put("]\n", 2);
    } else {
      Put("\n]\n", 3);
    }
  }
  WriteBuffer();
  return std::fflush(out_) == 0 && !std::ferror(out_) && !writeFailed_;
}

}  // namespace pakcli
