// ArchiveToHostPath and HostToArchivePath with their variants.
#include "archive/name_conversion.h"

#include <cstring>

#include "archive/name_chars.h"

namespace pak {

const char UpdirName[] = "__$UPDIR";

namespace {

// A character that the conversion copies unchanged and that starts nothing:
// ASCII, not the terminator, a separator or a dot.
bool IsPlainAscii(char c) {
  return c != '\0' && c != '.' && static_cast<unsigned char>(c) < 0x80 &&
         !IsSlashOrBackslash(c);
}

// Appends characters to a bounded buffer, always leaving room for a terminator.
struct BoundedWriter {
  char* out;
  std::size_t size;
  std::size_t used;
  bool overflow;

  bool Put(const char* text, std::size_t length) {
    if (overflow || length >= size - used) {
      overflow = true;
      return false;
    }
    std::memcpy(out + used, text, length);
    used += length;
    return true;
  }
  bool Put(char c) {
    if (overflow || size - used <= 1) {
      overflow = true;
      return false;
    }
    out[used++] = c;
    return true;
  }
  char* Here() { return out + used; }
  void Terminate() { out[used] = '\0'; }
};

}  // namespace

bool ArchiveToHostPath(const StoredNamePart& part, char* out, std::size_t outSize,
                       const ArchiveToHostRules& rules, ArchiveToHostTrack* track) {
  if (outSize == 0) return false;
  const char* const nameEnd = part.end;
  BoundedWriter w{out, outSize, 0, false};
  ArchiveToHostTrack t{nullptr, 0, nullptr};
  const char* p = part.from;
  // At the start of the entry's whole name, or behind a separator.
  bool componentStart = p == part.name || IsSlashOrBackslash(p[-1]);
  while (p < nameEnd && *p != '\0') {
    const char c = *p;
    if (CharBytes(p, 0, static_cast<std::size_t>(nameEnd - p)) == 2) {
      // A two-byte character, copied whole whatever its second byte.
      if (!w.Put(p, 2)) break;
      t.nameLength += 2;
      componentStart = false;
      p += 2;
    } else if (IsSlashOrBackslash(c)) {
      t.lastSeparator = w.Here();
      if (!w.Put('\\')) break;
      t.nameLength = 0;
      t.dotEnd = nullptr;
      componentStart = true;
      p += 1;
    } else if (c == '.' && p + 1 < nameEnd && p[1] == '.') {
      const bool beforeSeparator = p + 2 < nameEnd && IsSlashOrBackslash(p[2]);
      if (componentStart && beforeSeparator) {
        if (!w.Put(UpdirName, UpdirLength)) break;
        t.nameLength += UpdirLength;
        if (rules.onReplace) rules.onReplace(rules.context);
      } else {
        if (!w.Put("..", 2)) break;
        t.nameLength += 2;
        t.dotEnd = w.Here();
      }
      componentStart = false;
      p += 2;
    } else if (c == '.' || static_cast<unsigned char>(c) >= 0x80) {
      if (!w.Put(c)) break;
      t.nameLength += 1;
      if (c == '.') t.dotEnd = w.Here();
      componentStart = false;
      p += 1;
    } else {
      // A run of ASCII characters that none of the rules above looks at is
      // copied at once.
      const char* run = p + 1;
      while (run < nameEnd && IsPlainAscii(*run)) ++run;
      const std::size_t length = static_cast<std::size_t>(run - p);
      if (!w.Put(p, length)) break;
      t.nameLength += length;
      componentStart = false;
      p = run;
    }
  }
  w.Terminate();
  if (track) *track = t;
  return !w.overflow;
}

ArchiveFormPath HostToArchivePath(const char* input, std::size_t inputLength,
                                  HostPathVariant variant, char* out, std::size_t outSize,
                                  bool endIsListEnd) {
  ArchiveFormPath written{false, 0, false, 0};
  if (outSize == 0) return written;
  BoundedWriter w{out, outSize, 0, false};
  std::size_t i = 0;
  const bool dropsLeadingBackslash =
      variant == HostPathVariant::CurrentPath || variant == HostPathVariant::EntryPath;
  const bool convertsBackslash = variant != HostPathVariant::SelectedName;
  if (dropsLeadingBackslash && inputLength > 0 && input[0] == '\\') i = 1;

  while (i < inputLength && !w.overflow) {
    if (CharBytes(input, i, inputLength) == 2) {
      // A two-byte character, copied whole whatever its second byte.
      w.Put(input + i, 2);
      i += 2;
      continue;
    }
    const bool updirHere = variant != HostPathVariant::SelectedName || i == 0;
    if (updirHere && input[i] == '_') {
      // One attempt to match "__$UPDIR" from here; the scan never looks at a
      // matched character twice, so "___$UPDIR" stays as it is.
      std::size_t k = 0;
      while (k < UpdirLength && i + k < inputLength && input[i + k] == UpdirName[k]) ++k;
      if (k == UpdirLength) {
        const std::size_t after = i + UpdirLength;
        const bool atEnd = after == inputLength &&
                           (variant != HostPathVariant::MaskItem || endIsListEnd);
        if (atEnd || (after < inputLength && input[after] == '\\')) {
          w.Put("..", 2);
          i = after;
          continue;
        }
      }
      w.Put(input + i, k);
      i += k;
      continue;
    }
    const char c = input[i] == '\\' && convertsBackslash ? '/' : input[i];
    if (c == '/') {
      written.hasSlash = true;
      written.lastSlash = w.used;
    }
    w.Put(c);
    ++i;
  }
  if (variant == HostPathVariant::CurrentPath && w.used > 0) w.Put('/');
  w.Terminate();
  if (w.overflow) return ArchiveFormPath{false, 0, false, 0};
  written.fits = true;
  written.length = w.used;
  return written;
}

}  // namespace pak
