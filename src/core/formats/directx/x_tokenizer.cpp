/*
 * Turns the bytes of either encoding into one stream of tokens, with a faster way through for long
 * runs of numbers. peek() and next() pull from scanText() or scanBinary(), while the value reads
 * take numbers straight from the data as long as no token is peeked, and fall back to tokens
 * otherwise. pos_ is the shared read position; during a binary list it already stands past the
 * list, and listPos_ with listLeft_ walk the values. Each path must therefore deal with a peeked
 * token first, since that token lies before the position. fail() latches the first fault, after
 * which the stream gives End.
 */
#include "core/formats/directx/x_tokenizer.h"

#include <algorithm>
#include <cstring>

#include "core/formats/load_progress.h"
#include "core/formats/text_numbers.h"

namespace cme::x {

using namespace text;

namespace {

// Binary tokens.
enum : std::uint16_t {
  kName = 1,
  kString = 2,
  kInteger = 3,
  kGuid = 5,
  kIntegerList = 6,
  kFloatList = 7,
  kOBrace = 10,
  kCBrace = 11,
  kComma = 19,
  kSemicolon = 20,
  kTemplate = 31,
};

// Copied with memcpy because a token can start at an odd offset, for example after a name of odd
// length, where a direct 16-bit read would be misaligned.
std::uint16_t word(const char* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;  // little-endian hosts only, like the rest of the file code
}
std::uint32_t dword(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
int toInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// `valid` is set only after the last check, so a refused header can still carry a version and an
// encoding: "xof 0303txt 0016" fills both and then fails on the bits. Callers have to look at
// `valid` before the other fields.
Header ParseHeader(std::string_view h) {
  Header out;
  if (h.size() < kHeaderSize) return out;
  std::string lower(h.substr(0, kHeaderSize));
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower.compare(0, 4, "xof ") != 0) return out;
  out.version = lower.substr(4, 4);
  if (!std::all_of(out.version.begin(), out.version.end(), isDigit)) return out;
  const std::string format = lower.substr(8, 4);
  if (format == "txt ") {
    out.encoding = Encoding::Text;
  } else if (format == "bin ") {
    out.encoding = Encoding::Binary;
  } else if (format == "tzip") {
    out.encoding = Encoding::Text;
    out.compressed = true;
  } else if (format == "bzip") {
    out.encoding = Encoding::Binary;
    out.compressed = true;
  } else {
    return out;
  }
  const std::string bits = lower.substr(12, 4);
  if (bits == "0032") {
    out.floatBits = 32;
  } else if (bits == "0064") {
    out.floatBits = 64;
  } else {
    return out;
  }
  out.valid = true;
  return out;
}

Tokenizer::Tokenizer(std::string_view data, Encoding encoding, int floatBits)
    : data_(data), encoding_(encoding), floatBits_(floatBits) {}

// The offset is that of the first byte not yet consumed, a peeked token counting as unread. After
// a fault nothing is reported, so a later stop request can't replace the reason.
void Tokenizer::checkpoint() {
  if (failed_) return;
  const std::size_t at = data_.size() - remaining();
  if (LoadCancelled()) {
    fail(at, "cancelled");
    return;
  }
  reportAt(at);
}

// The next report is measured from the last one, not from round megabytes: after a report at
// 1500000 the next comes at 2548576 or later.
void Tokenizer::reportAt(std::size_t at) {
  constexpr std::size_t kReportEvery = std::size_t{1} << 20;
  if (at < reported_ + kReportEvery) return;
  reported_ = at;
  ReportLoadProgress(at + kHeaderSize, data_.size() + kHeaderSize);
}

// The first fault wins, because later ones are usually its consequences. The End token is left
// peeked, which also shuts the fast paths of the value reads, as they run only when nothing is
// peeked.
void Tokenizer::fail(std::size_t pos, std::string reason) {
  if (failed_) return;
  failed_ = true;
  failPos_ = pos;
  reason_ = std::move(reason);
  list_ = List::None;
  cur_ = Token{Tok::End, {}, 0, 0, pos};
  peeked_ = true;  // every later read sees the end
}

// In text this moves pos_ over white space and comments, which changes no later token. Inside a
// binary list the answer is the next value, not pos_, which is already behind the list.
std::size_t Tokenizer::position() {
  if (peeked_) return cur_.pos;
  if (encoding_ == Encoding::Text) skipSpaceText();
  return list_ != List::None ? listPos_ : pos_;
}

std::uint64_t Tokenizer::lineOf(std::size_t pos) {
  pos = std::min(pos, data_.size());
  if (pos < linePos_) {
    linePos_ = 0;
    line_ = 1;
  }
  line_ += static_cast<std::uint64_t>(
      std::count(data_.begin() + static_cast<std::ptrdiff_t>(linePos_),
                 data_.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
  linePos_ = pos;
  return line_;
}

Token Tokenizer::scan() {
  if (failed_) return Token{Tok::End, {}, 0, 0, failPos_};
  return encoding_ == Encoding::Text ? scanText() : scanBinary();
}

// Loops because a comment may be followed by more space or another comment. A single "/" is no
// comment and stops the skip; a comment without a newline runs to the end of the data.
bool Tokenizer::skipSpaceText() {
  const char* b = data_.data();
  const char* e = b + data_.size();
  const char* p = b + pos_;
  for (;;) {
    while (p < e && kClass[static_cast<unsigned char>(*p)] == kSpaceChar) ++p;
    if (p < e && (*p == '#' || (*p == '/' && p + 1 < e && p[1] == '/'))) {
      const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(e - p));
      p = nl ? static_cast<const char*>(nl) + 1 : e;
      continue;
    }
    break;
  }
  pos_ = static_cast<std::size_t>(p - b);
  return p < e;
}

Token Tokenizer::scanText() {
  Token t;
  if (!skipSpaceText()) {
    t.pos = pos_;
    return t;
  }
  const char* b = data_.data();
  const char* e = b + data_.size();
  const char* p = b + pos_;
  t.pos = pos_;
  const char c = *p;
  const auto punct = [&](Tok kind) {
    t.kind = kind;
    t.text = std::string_view(p, 1);
    pos_ += 1;
    return t;
  };
  switch (c) {
    case '{':
      return punct(Tok::OBrace);
    case '}':
      return punct(Tok::CBrace);
    case ',':
      return punct(Tok::Comma);
    case ';':
      return punct(Tok::Semicolon);
    // The text is a view between the quotes. No escapes are interpreted, so a backslash in a path
    // stays as written and the next quote closes the string.
    case '"': {
      const void* close = std::memchr(p + 1, '"', static_cast<std::size_t>(e - p - 1));
      if (!close) {
        fail(pos_, "a string without its closing quote");
        return cur_;
      }
      const char* q = static_cast<const char*>(close);
      t.kind = Tok::String;
      t.text = std::string_view(p + 1, static_cast<std::size_t>(q - p - 1));
      pos_ = static_cast<std::size_t>(q + 1 - b);
      return t;
    }
    // The search for ">" is limited to 64 bytes, so a stray "<" becomes one punctuation token
    // instead of swallowing the data up to some distant ">".
    case '<': {
      const std::size_t span = std::min<std::size_t>(static_cast<std::size_t>(e - p), 64);
      const void* close = std::memchr(p, '>', span);
      if (!close) return punct(Tok::Other);
      const char* q = static_cast<const char*>(close);
      t.kind = Tok::Guid;
      t.text = std::string_view(p + 1, static_cast<std::size_t>(q - p - 1));
      pos_ = static_cast<std::size_t>(q + 1 - b);
      return t;
    }
    default:
      break;
  }
  if (kClass[static_cast<unsigned char>(c)] == kPunctChar) return punct(Tok::Other);
  // A number counts only if the token ends right behind it. For "1Box" the digits parse, but "B"
  // follows, so the whole word is read again below as a name.
  if (isDigit(c) || c == '-' || c == '+' || c == '.') {
    bool isInt;
    const char* q = parseDecimal(p, e, isInt, t.integer, t.real);
    if (q && endsToken(q, e)) {
      t.kind = isInt ? Tok::Int : Tok::Real;
      t.text = std::string_view(p, static_cast<std::size_t>(q - p));
      pos_ = static_cast<std::size_t>(q - b);
      return t;
    }
  }
  // A name: anything up to white space, punctuation or a comment ("1Box" too).
  const char* q = p + 1;
  while (!endsToken(q, e)) ++q;
  t.kind = Tok::Name;
  t.text = std::string_view(p, static_cast<std::size_t>(q - p));
  if (t.text.size() == 8) {
    std::string lower(t.text);
    for (char& ch : lower) ch = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    if (lower == "template") t.kind = Tok::Template;
  }
  pos_ = static_cast<std::size_t>(q - b);
  return t;
}

// Makes no bounds check of its own: scanBinary() opens a list only after proving that all its
// values lie inside the data. When the last value is taken the list closes, and reading goes on at
// pos_.
bool Tokenizer::listValue(float* real, int* integer) {
  if (list_ == List::None) return false;
  const char* p = data_.data() + listPos_;
  if (list_ == List::Ints) {
    const auto v = static_cast<std::int32_t>(dword(p));
    if (real) *real = static_cast<float>(v);
    if (integer) *integer = v;
    listPos_ += 4;
  } else {
    float f;
    if (floatBits_ == 64) {
      double d;
      std::memcpy(&d, p, 8);
      f = static_cast<float>(d);
      listPos_ += 8;
    } else {
      std::memcpy(&f, p, 4);
      listPos_ += 4;
    }
    if (real) *real = f;
    // Converting a NaN or an out-of-range real to an integer is undefined, so NaN gives 0 and the
    // rest is clamped first. The bound 2.2e9 lies just outside the int range, so toInt() still
    // saturates: 5e9 ends as 2147483647.
    if (integer) {
      *integer = f != f ? 0 : toInt(static_cast<std::int64_t>(std::clamp(f, -2.2e9f, 2.2e9f)));
    }
  }
  if (--listLeft_ == 0) list_ = List::None;
  return true;
}

// A list header yields no token itself: it opens the list and the loop comes round to hand out the
// first value. An empty list opens nothing, and the loop goes on to the token behind it.
Token Tokenizer::scanBinary() {
  Token t;
  for (;;) {
    if (list_ != List::None) {
      t.pos = listPos_;
      const bool ints = list_ == List::Ints;
      int i = 0;
      float f = 0;
      listValue(&f, &i);
      t.kind = ints ? Tok::Int : Tok::Real;
      // The bound 9.2e18 stays just inside the 64-bit range, which keeps the conversion defined.
      // For a NaN, `i` is the 0 that listValue() stored.
      t.integer = ints || f != f ? i : static_cast<std::int64_t>(std::clamp(f, -9.2e18f, 9.2e18f));
      t.real = f;
      return t;
    }
    t.pos = pos_;
    const std::size_t left = data_.size() - pos_;
    if (left == 0) return t;
    if (left < 2) {
      fail(pos_, "a token cut short by the end of the data");
      return cur_;
    }
    const char* p = data_.data() + pos_;
    const std::uint16_t token = word(p);
    // Counts the bytes after the two of the token word; `left` is at least 2 here, so the
    // subtraction can't wrap.
    const auto need = [&](std::size_t bytes) {
      if (left - 2 >= bytes) return true;
      fail(pos_, "the data ends inside a token");
      return false;
    };
    // A token that is its word alone.
    const auto alone = [&](Tok kind) {
      t.kind = kind;
      pos_ += 2;
      return t;
    };
    switch (token) {
      case kName:
      case kString: {
        if (!need(4)) return cur_;
        const std::uint32_t count = dword(p + 2);
        if (!need(4 + static_cast<std::size_t>(count))) return cur_;
        t.kind = token == kName ? Tok::Name : Tok::String;
        t.text = std::string_view(p + 6, count);
        pos_ += 6 + count;
        // A string's separator may be written as a DWORD: its upper half is passed over.
        if (token == kString && data_.size() - pos_ >= 4) {
          const std::uint16_t sep = word(data_.data() + pos_);
          // Zero is not a known token, so an upper half left in place would end the read as a
          // fault. The separator goes with it, and no Comma or Semicolon token follows such a
          // string.
          if ((sep == kComma || sep == kSemicolon) && word(data_.data() + pos_ + 2) == 0) {
            pos_ += 4;
          }
        }
        return t;
      }
      case kInteger:
        if (!need(4)) return cur_;
        t.kind = Tok::Int;
        t.integer = static_cast<std::int32_t>(dword(p + 2));
        t.real = static_cast<float>(t.integer);
        pos_ += 6;
        return t;
      case kGuid:
        if (!need(16)) return cur_;
        t.kind = Tok::Guid;
        t.text = std::string_view(p + 2, 16);
        pos_ += 18;
        return t;
      case kIntegerList:
      case kFloatList: {
        if (!need(4)) return cur_;
        const std::uint32_t count = dword(p + 2);
        const std::size_t size =
            token == kIntegerList ? 4 : static_cast<std::size_t>(floatBits_ / 8);
        // Dividing the room avoids the overflow that multiplying a huge count could cause. With 26
        // bytes left, 20 follow the header: five 4-byte values fit and a count of 6 fails, while
        // of 64-bit reals only two fit.
        if ((left - 6) / size < count) {
          fail(pos_,
               "a list of " + std::to_string(count) + " values runs past the end of the data");
          return cur_;
        }
        pos_ += 6;
        // An empty list must not be opened, since listValue() would count listLeft_ down from 0
        // and wrap.
        if (count > 0) {
          list_ = token == kIntegerList ? List::Ints : List::Reals;
          listPos_ = pos_;
          listLeft_ = count;
          pos_ += count * size;
        }
        continue;
      }
      case kOBrace:
        return alone(Tok::OBrace);
      case kCBrace:
        return alone(Tok::CBrace);
      case kComma:
        return alone(Tok::Comma);
      case kSemicolon:
        return alone(Tok::Semicolon);
      case kTemplate:
        return alone(Tok::Template);
      default:
        // Other punctuation (12 to 18) and the type keywords of templates (40 to 53).
        if ((token >= 12 && token <= 18) || (token >= 40 && token <= 53)) return alone(Tok::Other);
        fail(pos_, "unknown token " + std::to_string(token));
        return cur_;
    }
  }
}

void Tokenizer::skipSeparators() {
  while (peek().kind == Tok::Comma || peek().kind == Tok::Semicolon) next();
}

// The way for whatever the fast paths can't take: separators, peeked tokens, and numbers of the
// other kind. If the token is the End left by an earlier fault, that fault's reason stands; at the
// plain end of the data a new one is set.
bool Tokenizer::slowNumber(float* real, int* integer) {
  skipSeparators();
  const Token& t = peek();
  if (t.kind != Tok::Int && t.kind != Tok::Real) {
    if (!failed_) fail(t.pos, "a number was expected");
    return false;
  }
  if (real) *real = t.real;
  if (integer) *integer = toInt(t.integer);
  next();
  return true;
}

// A peeked token precedes the next list value, so the direct read is allowed only without one;
// otherwise values would come out of order.
bool Tokenizer::readInt(int& value) {
  if (!peeked_ && encoding_ == Encoding::Binary && listValue(nullptr, &value)) return true;
  return slowNumber(nullptr, &value);
}

bool Tokenizer::readReal(float& value) {
  if (!peeked_ && encoding_ == Encoding::Binary && listValue(&value, nullptr)) return true;
  return slowNumber(&value, nullptr);
}

// Picks the cheapest way anew for each step: a block copy when the open binary list has the wanted
// type and 4-byte values, runValue() for text, and the single reads for the rest. Asked for 10
// values with 4 left in the list, it copies 4, then a single read finds the next list and the
// copying resumes. Integers wanted as reals, and 64-bit reals, go one at a time because they need
// converting.
template <class T>
std::size_t Tokenizer::readValues(T* out, std::size_t n) {
  constexpr bool ints = std::is_same_v<T, int>;
  const char* b = data_.data();
  const char* e = b + data_.size();
  std::size_t i = 0;
  while (i < n) {
    if (!peeked_ && encoding_ == Encoding::Binary && list_ == (ints ? List::Ints : List::Reals) &&
        (ints || floatBits_ == 32)) {
      // A binary list of the very kind: copied as it is.
      const std::size_t take = std::min<std::size_t>(n - i, listLeft_);
      std::memcpy(out + i, data_.data() + listPos_, take * 4);
      i += take;
      takeListInts(take);
      continue;
    }
    if (!peeked_ && encoding_ == Encoding::Text) {
      // When runValue() gives null, pos_ has not moved, so the single read below starts at the
      // same value.
      if (const char* q = runValue(b + pos_, e, e, out[i])) {
        pos_ = static_cast<std::size_t>(q - b);
        ++i;
        continue;
      }
    }
    bool ok;
    if constexpr (ints) {
      ok = readInt(out[i]);
    } else {
      ok = readReal(out[i]);
    }
    if (!ok) return i;
    ++i;
  }
  return i;
}

std::size_t Tokenizer::readReals(float* out, std::size_t n) { return readValues(out, n); }
std::size_t Tokenizer::readInts(int* out, std::size_t n) { return readValues(out, n); }

// The view points into the data, so it stays valid only as long as the data does. `value` is left
// untouched on failure.
bool Tokenizer::readString(std::string_view& value) {
  skipSeparators();
  const Token& t = peek();
  if (t.kind != Tok::String && t.kind != Tok::Name) {
    if (!failed_) fail(t.pos, "a string was expected");
    return false;
  }
  value = t.text;
  next();
  return true;
}

// Starts at depth 1 for the brace already read; "a { b } }" goes to 2, 1 and 0. A peeked token has
// to be counted first, as pos_ is already behind it and its brace would be missed.
void Tokenizer::skipObject() {
  int depth = 1;
  if (peeked_) {
    const Tok k = next().kind;
    if (k == Tok::End) return;
    if (k == Tok::OBrace) ++depth;
    if (k == Tok::CBrace && --depth == 0) return;
  }
  if (encoding_ == Encoding::Binary) {
    for (;;) {
      // The rest of a list is passed over by its count.
      listLeft_ = 0;
      list_ = List::None;
      const Tok k = next().kind;
      if (k == Tok::End) return;
      if (k == Tok::OBrace) ++depth;
      if (k == Tok::CBrace && --depth == 0) return;
    }
  }
  // Text is scanned for braces without making tokens, which spares parsing every number. Strings
  // and comments still have to be jumped over, because a "}" inside one closes nothing.
  const char* b = data_.data();
  const char* e = b + data_.size();
  const char* p = b + pos_;
  while (p < e) {
    const char c = *p;
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth == 0) {
        pos_ = static_cast<std::size_t>(p + 1 - b);
        return;
      }
    } else if (c == '"') {
      const void* close = std::memchr(p + 1, '"', static_cast<std::size_t>(e - p - 1));
      if (!close) {
        fail(static_cast<std::size_t>(p - b), "a string without its closing quote");
        return;
      }
      p = static_cast<const char*>(close);
    } else if (c == '#' || (c == '/' && p + 1 < e && p[1] == '/')) {
      const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(e - p));
      // Stops on the newline, or on the last byte if there is none, so that the step below lands
      // just past it and never beyond the end.
      p = nl ? static_cast<const char*>(nl) : e - 1;
    }
    ++p;
  }
  // A missing "}" is not a fault here: the read simply stands at the end of the data.
  pos_ = data_.size();
}

}  // namespace cme::x
