/*
 * Collects text in one buffer and passes it to a sink, a plain function with a context pointer, so
 * that file, string and stream share the same code. An append first calls need(), which may empty
 * the buffer and move cur_, and only then writes at cur_. The last piece reaches the sink through
 * finish(); destruction flushes nothing.
 */
#include "core/formats/text_out.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/formats/real_format.h"

namespace cme {

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;

bool toFile(void* context, const char* data, std::size_t size) {
  return std::fwrite(data, 1, size, static_cast<std::FILE*>(context)) == size;
}

bool toString(void* context, const char* data, std::size_t size) {
  static_cast<std::string*>(context)->append(data, size);
  return true;
}

bool toStream(void* context, const char* data, std::size_t size) {
  auto& out = *static_cast<std::ostream*>(context);
  out.write(data, static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

float finite(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

TextOut::TextOut(Sink sink, void* context) : sink_(sink), context_(context), data_(kPiece) {
  cur_ = data_.data();
  end_ = cur_ + data_.size();
}

TextOut::TextOut(std::FILE* file) : TextOut(toFile, file) {}
TextOut::TextOut(std::string& text) : TextOut(toString, &text) {}
TextOut::TextOut(std::ostream& stream) : TextOut(toStream, &stream) {}

void TextOut::operator+=(std::string_view s) {
  need(s.size());
  std::memcpy(cur_, s.data(), s.size());
  cur_ += s.size();
}

void TextOut::spaces(std::size_t n) {
  need(n);
  std::memset(cur_, ' ', n);
  cur_ += n;
}

void TextOut::integer(long long v) {
  need(kMaxNumberText);
  cur_ = FormatInt(cur_, v);
}

void TextOut::real(float v) {
  need(kMaxNumberText);
  cur_ = FormatReal(cur_, finite(v));
}

void TextOut::shortestReal(float v) {
  need(kMaxNumberText);
  cur_ = std::to_chars(cur_, end_, finite(v)).ptr;
}

// finite() has to come first, or "inf" would end up as "inf.0". For "1e-07" the tail "e-07" moves
// two places on and ".0" fills the gap: "1.0e-07".
void TextOut::pointedReal(float v) {
  need(kMaxNumberText);
  char* const start = cur_;
  char* const end = std::to_chars(cur_, end_, finite(v)).ptr;
  if (std::memchr(start, '.', static_cast<std::size_t>(end - start))) {
    cur_ = end;
    return;
  }
  // ".0" before the exponent, or at the end.
  char* const e =
      static_cast<char*>(std::memchr(start, 'e', static_cast<std::size_t>(end - start)));
  char* const at = e ? e : end;
  std::memmove(at + 2, at, static_cast<std::size_t>(end - at));
  at[0] = '.';
  at[1] = '0';
  cur_ = end + 2;
}

bool TextOut::finish() {
  flush();
  return ok_;
}

void TextOut::makeRoom(std::size_t n) {
  // Emptying the buffer first means that resize has no pending text to keep. It grows only for a
  // single request larger than the whole buffer.
  flush();
  if (data_.size() < n) data_.resize(n);
  cur_ = data_.data();
  end_ = data_.data() + data_.size();
}

void TextOut::flush() {
  const std::size_t used = static_cast<std::size_t>(cur_ - data_.data());
  // The first failure sticks: later pieces are dropped while cur_ still goes back, so writers can
  // carry on and learn of it from finish().
  if (ok_ && used) ok_ = sink_(context_, data_.data(), used);
  cur_ = data_.data();
}

}  // namespace cme
