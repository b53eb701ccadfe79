#include "base/Text.h"

#include <algorithm>
#include <charconv>

namespace tovrin {

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

static char asciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Lowercase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), asciiLower);
  return out;
}

std::string Uppercase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), asciiUpper);
  return out;
}

static bool sameNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

bool eqNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sameNoCase(a.data(), b.data(), a.size());
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && sameNoCase(text.data(), prefix.data(), prefix.size());
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         sameNoCase(text.data() + text.size() - suffix.size(), suffix.data(), suffix.size());
}

size_t findNoCase(std::string_view haystack, std::string_view needle, size_t from) {
  if (from > haystack.size()) return std::string_view::npos;
  if (needle.empty()) return from;
  // A needle without letters (a field's comma) has no case: the plain search is quicker.
  const auto isLetter = [](char c) { return asciiLower(c) != asciiUpper(c); };
  if (std::none_of(needle.begin(), needle.end(), isLetter)) return haystack.find(needle, from);
  const char first = asciiLower(needle[0]);
  for (size_t i = from; i + needle.size() <= haystack.size(); ++i) {
    if (asciiLower(haystack[i]) == first &&
        sameNoCase(haystack.data() + i, needle.data(), needle.size()))
      return i;
  }
  return std::string_view::npos;
}

size_t InStr(std::string_view haystack, std::string_view needle) {
  return InStr(1, haystack, needle);
}

size_t InStr(size_t start, std::string_view haystack, std::string_view needle) {
  if (start < 1) start = 1;
  size_t at = findNoCase(haystack, needle, start - 1);
  return at == std::string_view::npos ? 0 : at + 1;
}

size_t InStrB(size_t start, std::string_view haystack, std::string_view needle) {
  if (start < 1) start = 1;
  if (start - 1 > haystack.size()) return 0;
  size_t at = haystack.find(needle, start - 1);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> fields;
  if (text.empty()) return fields;
  if (separator.empty()) {
    fields.emplace_back(text);
    return fields;
  }
  size_t begin = 0;
  for (;;) {
    size_t at = findNoCase(text, separator, begin);
    if (at == std::string_view::npos) {
      fields.emplace_back(text.substr(begin));
      return fields;
    }
    fields.emplace_back(text.substr(begin, at - begin));
    begin = at + separator.size();
  }
}

int CountFields(std::string_view text, std::string_view separator) {
  if (text.empty()) return 0;
  if (separator.empty()) return 1;
  int count = 1;
  for (size_t at = findNoCase(text, separator, 0); at != std::string_view::npos;
       at = findNoCase(text, separator, at + separator.size()))
    ++count;
  return count;
}

std::string NthField(std::string_view text, std::string_view separator, int n) {
  if (n < 1 || text.empty()) return {};
  if (separator.empty()) return n == 1 ? std::string(text) : std::string();
  size_t begin = 0;
  for (int field = 1;; ++field) {
    size_t at = findNoCase(text, separator, begin);
    if (field == n)
      return std::string(
          text.substr(begin, at == std::string_view::npos ? std::string_view::npos : at - begin));
    if (at == std::string_view::npos) return {};
    begin = at + separator.size();
  }
}

std::string Join(const std::vector<std::string>& fields, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out.append(separator);
    out.append(fields[i]);
  }
  return out;
}

static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string LTrim(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  return std::string(text.substr(i));
}

std::string RTrim(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && isBlank(text[n - 1])) --n;
  return std::string(text.substr(0, n));
}

std::string Trim(std::string_view text) { return LTrim(RTrim(text)); }

template <typename Finder>
static std::string replaceEvery(std::string_view text, std::string_view from, std::string_view to,
                                Finder find) {
  if (from.empty()) return std::string(text);
  std::string out;
  size_t begin = 0;
  for (size_t at = find(text, from, 0); at != std::string_view::npos;
       at = find(text, from, begin)) {
    out.append(text.substr(begin, at - begin));
    out.append(to);
    begin = at + from.size();
  }
  out.append(text.substr(begin));
  return out;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  return replaceEvery(text, from, to, [](std::string_view h, std::string_view n, size_t f) {
    return findNoCase(h, n, f);
  });
}

std::string ReplaceAllB(std::string_view text, std::string_view from, std::string_view to) {
  return replaceEvery(text, from, to, [](std::string_view h, std::string_view n, size_t f) {
    return h.find(n, f);
  });
}

std::string Mid(std::string_view text, long long start, long long length) {
  if (start < 1) start = 1;
  if (static_cast<unsigned long long>(start - 1) >= text.size()) return {};
  size_t count = length < 0 ? std::string_view::npos : static_cast<size_t>(length);
  return std::string(text.substr(static_cast<size_t>(start - 1), count));
}

std::string Left(std::string_view text, long long count) {
  if (count <= 0) return {};
  return std::string(text.substr(0, static_cast<size_t>(count)));
}

std::string Right(std::string_view text, long long count) {
  if (count <= 0) return {};
  size_t n = std::min(text.size(), static_cast<size_t>(count));
  return std::string(text.substr(text.size() - n));
}

double Val(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t begin = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
      i = j;
    }
  }
  // from_chars ignores the C locale, so "1.5" reads the same everywhere.
  double value = 0;
  const char* first = text.data() + begin;
  if (*first == '+') ++first;
  std::from_chars(first, text.data() + i, value);
  return value;
}

std::string Chr(int code) { return std::string(1, static_cast<char>(code & 0xFF)); }

int Asc(std::string_view text) { return text.empty() ? -1 : static_cast<unsigned char>(text[0]); }

}  // namespace tovrin
