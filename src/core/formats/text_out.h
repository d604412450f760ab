// The text of a model file on its way out: characters are copied into a large buffer and handed
// on in pieces of a megabyte, to an open file (the temporary file of a save, see file_replace.h),
// a string or a stream. Writers therefore never hold a whole file in memory.
//
// No number that is not finite is ever written: infinities and NaNs go out as 0. The writers
// say beforehand how many a model holds (CountNonFiniteNumbers, write_losses.h).
#pragma once

#include <cstddef>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace cme {

class TextOut {
 public:
  explicit TextOut(std::FILE* file);
  explicit TextOut(std::string& text);
  explicit TextOut(std::ostream& stream);
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  void operator+=(char c) {
    need(1);
    *cur_++ = c;
  }
  void operator+=(std::string_view s);
  void spaces(std::size_t n);
  void integer(long long v);
  // As printf "%g" writes it (the dotXSI form).
  void real(float v);
  // The shortest text that reads back as the same float ("0.1", "1e-07", "12").
  void shortestReal(float v);
  // The same, always with a decimal point ("1.0", "1.0e-07"): readers that take a comma as a
  // decimal separator otherwise read "1,0" as one number.
  void pointedReal(float v);

  // Hands the rest on; false when any piece could not be written.
  bool finish();

 private:
  using Sink = bool (*)(void* context, const char* data, std::size_t size);
  TextOut(Sink sink, void* context);

  void need(std::size_t n) {
    if (static_cast<std::size_t>(end_ - cur_) < n) makeRoom(n);
  }
  void makeRoom(std::size_t n);
  void flush();

  Sink sink_;
  void* context_;
  std::vector<char> data_;
  char* cur_;
  char* end_;
  bool ok_ = true;
};

}  // namespace cme
