#include "expand/diagnostic.h"

namespace torvane::expand {
namespace {

// Line `n` (1-based) of `source`, without its line end.
std::string_view Line(std::string_view source, uint32_t n) {
  size_t begin = 0;
  for (uint32_t line = 1; line < n && begin != std::string_view::npos; ++line) {
    begin = source.find('\n', begin);
    if (begin != std::string_view::npos) ++begin;
  }
  if (begin == std::string_view::npos || begin > source.size()) return {};
  size_t end = source.find('\n', begin);
  std::string_view line = source.substr(begin, end == std::string_view::npos ? end : end - begin);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Spaces up to column `lo` (tabs kept, so the carets line up), then carets up to `hi`.
std::string Carets(std::string_view line, uint32_t lo, uint32_t hi) {
  std::string out;
  uint32_t col = 1;
  for (char c : line) {
    if (IsContinuationByte(c)) continue;
    if (col >= hi) break;
    out += col < lo ? (c == '\t' ? '\t' : ' ') : '^';
    ++col;
  }
  if (col <= lo || out.empty() || out.back() != '^') out += '^';  // a span at the line's end
  return out;
}

}  // namespace

std::string RenderErrors(std::string_view file, std::string_view source, const lex::Lexed& lexed,
                         const error::Error& error, std::string_view label) {
  std::string out;
  for (const error::Message& m : error.messages()) {
    const lex::SourceSpan& first = lexed.spans[m.first];
    const lex::SourceSpan& last = lexed.spans[m.last];
    if (first.line_lo == 0) {  // the call site: no place in the file
      out += std::string(file) + ": " + std::string(label) + ": " + std::string(m.text) + "\n";
      continue;
    }
    std::string number = std::to_string(first.line_lo);
    std::string gutter(number.size(), ' ');
    std::string_view line = Line(source, first.line_lo);
    uint32_t hi = last.line_hi == first.line_lo ? last.col_hi : UINT32_MAX;
    out += std::string(file) + ":" + number + ":" + std::to_string(first.col_lo) + ": " +
           std::string(label) + ": " + std::string(m.text) + "\n";
    out += gutter + " |\n";
    out += number + " | " + std::string(line) + "\n";
    out += gutter + " | " + Carets(line, first.col_lo, hi) + "\n";
  }
  return out;
}

}  // namespace torvane::expand
