// ShownNameKey and the positions in a stored name that its key leads to.
#include "archive/shown_name.h"

#include "archive/name_chars.h"

namespace pak {

namespace {

// Walks a stored name character by character and builds its key; the walk
// can stop once the key has a given length.
class KeyWalk {
 public:
  KeyWalk(const char* name, std::size_t length) : name_(name), length_(length) {}

  bool AtEnd() const { return at_ >= length_; }
  std::size_t Position() const { return at_; }
  std::size_t KeyLength() const { return keyLength_; }
  bool AtSeparator() const { return !AtEnd() && IsSeparator(at_); }

  // Takes one character of the name; writes what it adds to the key into
  // out (when given).
  void Step(char* out) {
    const std::size_t bytes = CharBytes(name_, at_, length_);
    if (bytes == 1 && IsSeparator(at_)) {
      // A separator ends a component; only a non-empty one is shown.
      if (componentLength_ > 0) Put(out, '/');
      componentLength_ = 0;
    } else {
      for (std::size_t b = 0; b < bytes; ++b) Put(out, name_[at_ + b]);
      componentLength_ += bytes;
    }
    at_ += bytes;
  }

 private:
  bool IsSeparator(std::size_t at) const { return IsSlashOrBackslash(name_[at]); }
  void Put(char* out, char c) {
    if (out != nullptr) out[keyLength_] = c;
    ++keyLength_;
  }

  const char* name_;
  std::size_t length_;
  std::size_t at_ = 0;
  std::size_t keyLength_ = 0;
  std::size_t componentLength_ = 0;
};

}  // namespace

std::size_t ShownNameKey(const char* name, std::size_t length, char* out) {
  KeyWalk walk(name, length);
  while (!walk.AtEnd()) walk.Step(out);
  out[walk.KeyLength()] = '\0';
  return walk.KeyLength();
}

std::size_t StoredPositionBehind(const char* name, std::size_t length, std::size_t keyLength) {
  if (keyLength == 0) return 0;
  KeyWalk walk(name, length);
  while (!walk.AtEnd() && walk.KeyLength() < keyLength) walk.Step(nullptr);
  while (walk.AtSeparator()) walk.Step(nullptr);
  return walk.Position();
}

std::size_t LastComponentStart(const char* name, std::size_t length) {
  std::size_t start = 0;
  for (std::size_t at = 0; at < length;) {
    const std::size_t bytes = CharBytes(name, at, length);
    at += bytes;
    if (bytes == 1 && IsSlashOrBackslash(name[at - 1])) start = at;
  }
  return start;
}

}  // namespace pak
