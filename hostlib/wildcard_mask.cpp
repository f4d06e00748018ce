// Wildcard masks with '*' and '?', matched without regard to case.
#include "hostlib/wildcard_mask.h"

#include <cstring>

#include "platform/platform.h"

namespace {

// Letter case by the system's ANSI mapping (Windows-1252), as packing folds names.
unsigned char Fold(unsigned char c) {
  char folded = static_cast<char>(c);
  CharLowerBuffA(&folded, 1);
  return static_cast<unsigned char>(folded);
}

// Classic iterative wildcard match with one backtracking point for '*'.
bool Match(const char* text, std::size_t textLength, const char* mask, std::size_t maskLength) {
  // starMask is the last '*' seen, -1 for none; starText is where the text behind its run starts.
  std::size_t t = 0, m = 0, starMask = static_cast<std::size_t>(-1), starText = 0;
  while (t < textLength) {
    if (m < maskLength && mask[m] == '*') {
      // The '*' first takes no characters; an earlier '*' need not be remembered, as this one can
      // absorb whatever it could.
      starMask = m++;
      starText = t;
    } else if (m < maskLength &&
               (mask[m] == '?' || Fold(static_cast<unsigned char>(mask[m])) ==
                                      Fold(static_cast<unsigned char>(text[t])))) {
      ++m;
      ++t;
    } else if (starMask != static_cast<std::size_t>(-1)) {
      // Lets the '*' take one more character and retries the mask behind it. With "*.txt" on
      // "a.b.txt", the try at 1 fails on 'b', and the one at 3 matches.
      m = starMask + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (m < maskLength && mask[m] == '*') ++m;
  // Text is used up: leftover '*' match nothing, anything else fails.
  return m == maskLength;
}

}  // namespace

void CompileWildcardMask(char* slot, const char* mask) {
  std::memset(slot, 0, MaskSlotSize);
  // Copies at most 259 characters, so the zeroed last byte ends even a longer, cut mask.
  std::strncpy(slot, mask, MaskSlotSize - 1);
}

bool MatchWildcardMask(const char* name, const char* slot, int hasDot) {
  const std::size_t maskLength = std::strlen(slot);
  if (maskLength == 0) return false;
  const char* text = name;
  if (std::strchr(slot, '/') == nullptr) {
    const char* slash = std::strrchr(name, '/');
    if (slash != nullptr) text = slash + 1;
  }
  const std::size_t textLength = std::strlen(text);
  if (Match(text, textLength, slot, maskLength)) return true;
  // For README, "*.*" fails above for want of a dot; without its last two characters it is "*",
  // which matches.
  const bool endsInDotStar = maskLength >= 2 && slot[maskLength - 2] == '.' && slot[maskLength - 1] == '*';
  return endsInDotStar && !hasDot && Match(text, textLength, slot, maskLength - 2);
}
