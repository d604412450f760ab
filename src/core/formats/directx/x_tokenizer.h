// The tokens of a DirectX file, from its text or its binary encoding, over data in memory.
//
// Both encodings give the same tokens: names, strings, integers, reals, GUIDs and the
// punctuation, so one parser reads either. Binary integer and real lists are handed out one
// value at a time, or in bulk through the value reads. Values of data objects are read as a
// stream: "," and ";" between them are passed over, and an integer stands for a real and the
// other way round where the other one is expected.
//
// The tokenizer never reads outside its data. A fault (a count past the end of the data, an
// unknown binary token, a string without its closing quote) stops it: failed() is set, with a
// reason and the offset where it happened, and every later read gives End.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cme::x {

enum class Encoding { Text, Binary };

// The 16-byte header "xof 0302txt 0032": version, encoding ("txt ", "bin ", "tzip", "bzip")
// and the size of binary reals.
struct Header {
  bool valid = false;
  Encoding encoding = Encoding::Text;
  bool compressed = false;
  int floatBits = 32;
  std::string version;  // "0302", "0303"
};
inline constexpr std::size_t kHeaderSize = 16;
// Letter case is not significant, as for the other readers.
Header ParseHeader(std::string_view first16);

enum class Tok : std::uint8_t {
  End,
  Name,
  String,
  Int,
  Real,
  Guid,
  OBrace,
  CBrace,
  Comma,
  Semicolon,
  Template,
  Other,  // punctuation and type keywords the data never needs
};

struct Token {
  Tok kind = Tok::End;
  std::string_view text;  // Name, String, Guid, Other; a text number as written
  std::int64_t integer = 0;
  float real = 0;
  std::size_t pos = 0;  // offset of its first byte in the data
};

// The threads that long lists are read on: as many as the processors this process may run on
// (a process bound to a few of them would only make its threads wait for each other), at most
// 16.
std::size_t ReadingThreads();

class Tokenizer {
 public:
  Tokenizer(std::string_view data, Encoding encoding, int floatBits);

  const Token& peek() {
    if (!peeked_) {
      cur_ = scan();
      peeked_ = true;
    }
    return cur_;
  }
  Token next() {
    peek();
    peeked_ = false;
    return cur_;
  }

  bool failed() const { return failed_; }
  const std::string& failReason() const { return reason_; }
  std::size_t failPos() const { return failPos_; }
  void fail(std::size_t pos, std::string reason);
  Encoding encoding() const { return encoding_; }
  // Bytes not read yet: no list still to come can hold more values than they can.
  std::size_t remaining() const {
    std::size_t at = list_ != List::None ? listPos_ : pos_;
    if (peeked_) at = std::min(at, cur_.pos);
    return data_.size() - std::min(at, data_.size());
  }
  // The fewest bytes a value can take: an upper bound for counts read from the data.
  std::size_t minValueBytes() const { return encoding_ == Encoding::Text ? 2 : 4; }
  // Where the next token starts (after white space and comments in text).
  std::size_t position();
  // The 1-based line of a text offset; counting goes forward from the last call.
  std::uint64_t lineOf(std::size_t pos);

  // Value reads: separators are passed over; anything but a number fails the read with
  // "a number was expected" (and false).
  bool readInt(int& value);
  bool readReal(float& value);
  // `n` reals into `out`: the number read, n unless a fault stopped the read.
  std::size_t readReals(float* out, std::size_t n);
  std::size_t readInts(int* out, std::size_t n);
  // Records of a text list in their plain form (numbers without exponents or many digits,
  // white space and separators, no comments), appended to `out`, whose capacity must hold them:
  // up to `want` records, exactly as the single reads would read them, up to the first that is
  // not plain. Where that pays, they are read on several threads in shares sized for about
  // `regionBytes` of text (0: on this thread), into the lists of `pool`, which the caller keeps
  // from one list to the next so that their memory is already mapped. Returns how many were
  // appended; binary data gives 0. Records: Vector and TwoDVect (three and two reals), int,
  // and FaceP (a count of corners, then as many integers).
  template <class R>
  std::size_t readRecords(std::size_t want, std::size_t regionBytes, std::vector<R>& out,
                          std::vector<std::vector<R>>& pool);
  // Called with ranges of the data that the read no longer needs: as long lists are read (from
  // several threads at once), and up to the first byte not read yet after them (dropBehind()).
  // A mapped file can then give their pages back. The bytes may still be looked at (the text
  // of a token, the lines of a note), so the data must stay readable.
  void setDropBehind(std::function<void(std::size_t, std::size_t)> drop) {
    dropBehind_ = std::move(drop);
  }
  void dropBehind() {
    const std::size_t at = data_.size() - remaining();
    if (dropBehind_ && at > dropped_) dropBehind_(dropped_, at);
    dropped_ = std::max(dropped_, at);
    checkpoint();
  }
  // Tells the load's progress (load_progress.h) how far the read has got, every megabyte or
  // so, in bytes of the file (the header before the data counted); a stop asked for fails the
  // read here, with "cancelled". Cheap enough for every object.
  void checkpoint();
  // The rest of a binary integer list being read, in place: `count` little-endian DWORDs at
  // `data` (none when no such list is being read). takeListInts(n) consumes the first n.
  struct IntSpan {
    const char* data = nullptr;
    std::size_t count = 0;
  };
  IntSpan listInts() const {
    if (peeked_ || list_ != List::Ints) return {};
    return {data_.data() + listPos_, listLeft_};
  }
  void takeListInts(std::size_t n) {  // of a binary list of either kind, 4-byte values
    listPos_ += 4 * n;
    listLeft_ -= static_cast<std::uint32_t>(n);
    if (listLeft_ == 0) list_ = List::None;
  }
  // A string (or a bare name where a string belongs), then its separator.
  bool readString(std::string_view& value);
  // Separators up to the next other token.
  void skipSeparators();
  // Everything up to and including the "}" that closes the object whose "{" was just read.
  void skipObject();

 private:
  Token scan();
  Token scanText();
  Token scanBinary();
  bool skipSpaceText();  // false at the end of the data
  bool slowNumber(float* real, int* integer);
  // The next value of a binary list in progress, if any.
  bool listValue(float* real, int* integer);

  std::string_view data_;
  Encoding encoding_;
  int floatBits_;
  std::size_t pos_ = 0;
  Token cur_;
  bool peeked_ = false;

  // A binary list being handed out: its values at listPos_, listLeft_ of them.
  enum class List : std::uint8_t { None, Ints, Reals } list_ = List::None;
  std::size_t listPos_ = 0;
  std::uint32_t listLeft_ = 0;

  template <class T>
  std::size_t readValues(T* out, std::size_t n);
  std::function<void(std::size_t, std::size_t)> dropBehind_;
  std::size_t dropped_ = 0;
  // Progress: `at` bytes of the data are read, reported when a megabyte has passed since the
  // last report. Called from the thread of the load only.
  void reportAt(std::size_t at);
  std::size_t reported_ = 0;

  bool failed_ = false;
  std::string reason_;
  std::size_t failPos_ = 0;

  std::size_t linePos_ = 0;
  std::uint64_t line_ = 1;
};

}  // namespace cme::x
