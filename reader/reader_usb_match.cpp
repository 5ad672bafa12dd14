// The shell match of the device strings, done by fnmatch(3) after a small
// translation. fnmatch with no flags already matches the whole string,
// case-sensitively, with "*", "?", ranges, a leading "]" as member and
// backslash escapes (also inside sets); "/" and a leading "." are plain
// characters. Where its language differs from ours:
// - "^" negates a set only while POSIXLY_CORRECT is unset: we write "!";
// - "!" negates a set, but is a plain member for us: we escape it;
// - "[:", "[=" and "[." open classes inside a set: we escape the "[";
// - a "[" without its "]" is matched literally by both.
#include <fnmatch.h>

#include "reader/reader_usb.h"

namespace {

// Copies the set that starts after "[" at pattern[at]; returns the index past
// its "]", or 0 when the set is not closed.
size_t translate_set(const std::string& pattern, size_t at, std::string& out) {
  std::string set = "[";
  if (at < pattern.size() && pattern[at] == '^') {
    set += '!';
    ++at;
  }
  for (size_t first = at; at < pattern.size(); ++at) {
    const char c = pattern[at];
    if (c == ']' && at != first) {
      out += set + ']';
      return at + 1;
    }
    if (c == '\\' && at + 1 < pattern.size()) {
      set += pattern.substr(at, 2);
      ++at;
    } else if (c == '!' || c == '[') {
      set += '\\';
      set += c;
    } else {
      set += c;
    }
  }
  return 0;
}

std::string fnmatch_pattern(const std::string& pattern) {
  std::string out;
  for (size_t at = 0; at < pattern.size(); ++at) {
    const char c = pattern[at];
    if (c == '[') {
      if (const size_t next = translate_set(pattern, at + 1, out)) {
        at = next - 1;
        continue;
      }
      out += "\\[";
    } else if (c == '\\') {
      out += at + 1 < pattern.size() ? pattern.substr(at++, 2) : "\\\\";  // a last backslash is itself
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

bool reader_usb_pattern_match(const std::string& pattern, const std::string& text) {
  return fnmatch(fnmatch_pattern(pattern).c_str(), text.c_str(), 0) == 0;
}
