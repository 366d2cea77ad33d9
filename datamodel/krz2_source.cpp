// Compiles the readable source form of a compiled schema into the KRZ2 layout, all numbers
// little-endian (the entry payloads are listed in krz2_interpreter.h):
//
//   offset  size  meaning
//   0       4     "KRZ2"
//   4       4     entry count n
//   8       4     offset of the entry-offset table, always 12 here
//   12      4*n   offset of each entry
//   12+4n   ...   the entries in entry-number order
#include "datamodel/krz2_source.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "datamodel/krz2_interpreter.h"
#include "datamodel/krz2_reader.h"
#include "foundation/c_locale.h"

namespace {

// Turns an indented text schema into KRZ2 bytes in two passes. Compile first reads the source line
// by line: ParseLine splits a line with Tokenize, finds its kind in kKinds and keeps the keys as
// text in a NODE, which Compile hangs in a tree by indentation. Emit then walks each tree, checks
// the values against their ranges and appends to out_, while Compile fills the offset table. The
// first failure leaves its message in error_ and ends the run, and the caller's bytes are set only
// on success.
struct KIND {
  const char* name;
  uint16_t code;
  const char* keys;  // space-separated keys the kind accepts
};

// Both lookups take the first matching row. The key n does double duty: Emit lets a kind have
// lines below it only when n is among its keys. The row without a name is reached by its code
// number, or by a list line with rows, which ParseLine switches to that code.
const KIND kKinds[] = {
    {"string", 0, "max biu flags end"},
    {"text", 1, "max biu flags end"},
    {"alpha", 2, "max biu flags end"},
    {"alnum", 3, "max biu flags end"},
    {"alphadash", 4, "max biu flags end"},
    {"id", 5, "max biu flags end"},
    {"digits", 6, "max biu flags end"},
    {"masked", kEntryCodeMasked, "mask maskflag biu flags end"},
    {"filename", kEntryCodeFileName, "max mustexist overwrite biu flags end"},
    {"dirname", kEntryCodeDirName, "max mustexist overwrite biu flags end"},
    {"byte", kEntryCodeByte, "min max biu flags end"},
    {"short", kEntryCodeShort, "min max biu flags end"},
    {"long", kEntryCodeLong, "min max biu flags end"},
    {"float", kEntryCodeFloat, "places min max biu flags end"},
    {"fixed", kEntryCodeFixed, "places min max biu flags end"},
    {"bool", kEntryCodeBool, "biu flags end"},
    {"date", kEntryCodeDate, "biu flags end"},
    {"time", kEntryCodeTime, "biu flags end"},
    {"datetime", kEntryCodeDateTime, "biu flags end"},
    {"memo", kEntryCodeMemo, "size linelen lines biu flags end"},
    {"blob", kEntryCodeBlob, "size biu flags end"},
    {"array", kEntryCodeArray, "count keep flags n"},
    {"listarray", kEntryCodeListArray, "count keep flags n"},
    {"list", kEntryCodeList, "rows n"},
    {"", kEntryCodeBoundedList, "rows n"},
    {"link", kEntryCodeLink, "n"},
    {"aggregate", kEntryCodeAggregate, "n"},
    {"table", kEntryCodeTable, "n"},
    {"union", kEntryCodeUnion, "n"},
    {"member", kEntryCodeMember, "end"},
};

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The whole text as a decimal number, or a hexadecimal one after "0x" or "0X", with an optional
// sign. A leading zero is a decimal digit like any other: "010" is ten, not eight.
bool ReadInteger(const std::string& text, int64_t& value) {
  const char* digits = text.c_str();
  const bool negative = *digits == '-';
  if (*digits == '-' || *digits == '+') ++digits;
  if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits += 2;
    if (*digits == 0) return false;
    uint64_t magnitude = 0;
    for (; *digits != 0; ++digits) {
      const int digit = HexDigitValue(*digits);
      // Checked before multiplying, since a magnitude above UINT64_MAX >> 4 would lose its top
      // digit. Leading zeros do not count towards this limit.
      if (digit < 0 || magnitude > (UINT64_MAX >> 4)) return false;
      magnitude = magnitude * 16 + static_cast<uint64_t>(digit);
    }
    // The negative side reaches one further: -0x8000000000000000 is accepted and the same digits
    // without the sign are not. The subtraction from 0 is done unsigned, where wrapping is
    // defined.
    const uint64_t largest = uint64_t{INT64_MAX} + (negative ? 1 : 0);
    if (magnitude > largest) return false;
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
  }
  // The reader would also pass over leading blanks and a second sign.
  if (*digits < '0' || *digits > '9') return false;
  // Parses from the start of the text, not from digits, so that the sign counts. An empty value,
  // as in max=, has already failed the digit test.
  return ParseInt64(text.c_str(), value);
}

const KIND* FindKindByName(const std::string& name) {
  for (const KIND& kind : kKinds) {
    // Passing over the empty name keeps a quoted empty first word from matching the bounded list.
    if (*kind.name != 0 && name == kind.name) return &kind;
  }
  return nullptr;
}

// Null is an ordinary answer here: ParseLine keeps the number, and Emit writes the code and the
// name.
const KIND* FindKindByCode(uint16_t code) {
  for (const KIND& kind : kKinds) {
    if (kind.code == code) return &kind;
  }
  return nullptr;
}

// Compares whole words, hence the length test: among "mask maskflag" the key mask matches only the
// first word, and flag matches neither.
bool KindTakesKey(const KIND& kind, const std::string& key) {
  const char* keys = kind.keys;
  const size_t length = key.size();
  while (*keys != 0) {
    const char* end = std::strchr(keys, ' ');
    const size_t wordLength = end != nullptr ? static_cast<size_t>(end - keys) : std::strlen(keys);
    if (wordLength == length && std::strncmp(keys, key.c_str(), length) == 0) return true;
    if (end == nullptr) break;
    keys = end + 1;
  }
  return false;
}

// One source line with the lines below it. The values stay unchecked text until Emit reads them,
// indent serves only to build the tree, and line is kept for messages. The code can differ from
// kind->code, because a list with rows changes its code but keeps its kind.
struct NODE {
  int line = 0;
  size_t indent = 0;
  uint16_t code = 0;
  const KIND* kind = nullptr;  // null for a code the interpreter does not know
  std::string name;
  std::map<std::string, std::string> values;
  std::vector<NODE> children;
};

class COMPILER {
 public:
  bool Compile(const std::string& source, std::string& bytes, std::string& error);

 private:
  // Returns false so that a caller can report and give up in one statement.
  bool Fail(int line, const std::string& text) {
    error_ = "line " + std::to_string(line) + ": " + text;
    return false;
  }
  bool ParseLine(const std::string& text, int line, NODE& node);
  bool Tokenize(const std::string& text, int line, std::vector<std::string>& tokens);
  bool Number(const NODE& node, const char* key, int64_t low, int64_t high, int64_t fallback,
              int64_t& value);
  bool Real(const NODE& node, const char* key, double& value);
  bool Emit(const NODE& node);

  // Keeps the low byte only, which lets the wider Puts pass their value on unmasked and shift it
  // down for the next part. Callers check ranges beforehand.
  void PutU8(uint64_t value) { out_.push_back(static_cast<char>(value & 0xFF)); }
  void PutU16(uint64_t value) {
    PutU8(value);
    PutU8(value >> 8);
  }
  void PutU32(uint64_t value) {
    PutU16(value);
    PutU16(value >> 16);
  }
  void PutDouble(double value) {
    uint64_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    PutU32(raw);
    PutU32(raw >> 32);
  }
  // The length has 16 bits, so ParseLine limits names and Emit limits masks to 65535 bytes before
  // they get here.
  void PutText(const std::string& text) {
    PutU16(text.size());
    out_.append(text);
  }

  std::string out_;
  std::string error_;
};

// Splits a line at blanks and takes the quotes off, so later steps cannot tell a quoted word from
// a bare one. The token key="a b" comes out as key=a b.
bool COMPILER::Tokenize(const std::string& text, int line, std::vector<std::string>& tokens) {
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // Tested only where a token would start: a # inside a word or inside quotes is ordinary text.
    if (c == '#') break;
    std::string token;
    // key="quoted value" and "quoted name" alike: quotes may start anywhere in a token.
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
      if (text[i] == '"') {
        ++i;
        bool closed = false;
        while (i < text.size()) {
          // A backslash inside quotes takes the next character as it stands, so \" does not close
          // the text and \n gives a plain n.
          if (text[i] == '\\' && i + 1 < text.size()) {
            token.push_back(text[i + 1]);
            i += 2;
            continue;
          }
          if (text[i] == '"') {
            closed = true;
            ++i;
            break;
          }
          token.push_back(text[i++]);
        }
        if (!closed) return Fail(line, "unterminated quoted text");
        // The token goes on after the closing quote: ab"c d"e is the single token abc de.
        continue;
      }
      token.push_back(text[i++]);
    }
    // Added even when empty, which is how "" can serve as an empty name.
    tokens.push_back(token);
  }
  return true;
}

bool COMPILER::ParseLine(const std::string& text, int line, NODE& node) {
  std::vector<std::string> tokens;
  if (!Tokenize(text, line, tokens)) return false;
  node.line = line;
  const KIND* kind = FindKindByName(tokens[0]);
  if (kind != nullptr) {
    node.code = kind->code;
  } else {
    int64_t code = 0;
    if (!ReadInteger(tokens[0], code) || code < 0 || code > UINT16_MAX) {
      return Fail(line, "unknown kind \"" + tokens[0] + "\"");
    }
    node.code = static_cast<uint16_t>(code);
    // A number for a known code gets the same row as its word, so 20 accepts the same keys as
    // byte.
    kind = FindKindByCode(node.code);
  }
  node.kind = kind;
  if (tokens.size() < 2) return Fail(line, "a name (or member entry) must follow the kind");
  node.name = tokens[1];
  if (node.name.size() > UINT16_MAX) return Fail(line, "name longer than 65535 bytes");
  for (size_t i = 2; i < tokens.size(); ++i) {
    // Splits at the first equals sign, so a value may contain more of them: mask=a=b gives the
    // value a=b.
    const size_t equals = tokens[i].find('=');
    if (equals == std::string::npos || equals == 0) {
      return Fail(line, "expected KEY=VALUE, found \"" + tokens[i] + "\"");
    }
    const std::string key = tokens[i].substr(0, equals);
    if (kind == nullptr || !KindTakesKey(*kind, key)) {
      return Fail(line, "key \"" + key + "\" does not belong to this kind");
    }
    // emplace keeps the first value and reports the second, so a repeated key is an error and
    // never an override.
    if (!node.values.emplace(key, tokens[i].substr(equals + 1)).second) {
      return Fail(line, "key \"" + key + "\" given twice");
    }
  }
  // Only the code changes. Emit writes the rows word for the bounded code alone, so a list without
  // rows has no such word in its payload.
  if (node.code == kEntryCodeList && node.values.count("rows") != 0) {
    node.code = kEntryCodeBoundedList;
  }
  return true;
}

// An absent key gives the fallback; a given one must be a whole number from low to high, both
// included. On a byte, max=256 fails with "max=256 is not a number from 0 to 255". The caller's
// value is left alone on failure.
bool COMPILER::Number(const NODE& node, const char* key, int64_t low, int64_t high,
                      int64_t fallback, int64_t& value) {
  const auto found = node.values.find(key);
  if (found == node.values.end()) {
    value = fallback;
    return true;
  }
  const std::string& text = found->second;
  int64_t number = 0;
  if (!ReadInteger(text, number) || number < low || number > high) {
    return Fail(node.line, std::string(key) + "=" + text + " is not a number from " +
                               std::to_string(low) + " to " + std::to_string(high));
  }
  value = number;
  return true;
}

bool COMPILER::Real(const NODE& node, const char* key, double& value) {
  const auto found = node.values.find(key);
  if (found == node.values.end()) {
    value = 0.0;
    return true;
  }
  const std::string& text = found->second;
  // Read in the C locale whatever the host set, so a schema source means the same everywhere.
  if (!ParseDouble(text.c_str(), value)) {
    return Fail(node.line, std::string(key) + "=" + text + " is not a number");
  }
  return true;
}

// Appends the code, the name and then the payload. The order of the Put calls is the file layout,
// so moving one changes the format. A failure can leave part of an entry in out_, which Compile
// then does not hand over.
bool COMPILER::Emit(const NODE& node) {
  const uint16_t code = node.code;
  // A code without a row in kKinds cannot have lines below it either.
  const bool takesChildren = node.kind != nullptr && KindTakesKey(*node.kind, "n");
  if (!takesChildren && !node.children.empty()) {
    return Fail(node.line, "only arrays, lists, groups and unions have lines below them");
  }
  PutU16(code);
  if (node.kind == nullptr) {
    PutText(node.name);
    return true;
  }
  if (code == kEntryCodeMember) {
    int64_t entry = 0;
    int64_t end = 0;
    // A member has its entry number where other kinds have a name. The copy offers it under the
    // key entry, so that Number can check it and name it in a message: member 3 end=7 writes the
    // member code, 3 and 7, with no text.
    NODE named = node;
    named.values["entry"] = node.name;
    if (!Number(named, "entry", 0, UINT16_MAX, 0, entry)) return false;
    if (!Number(node, "end", 0, UINT16_MAX, 0, end)) return false;
    PutU16(static_cast<uint64_t>(entry));
    PutU16(static_cast<uint64_t>(end));
    return true;
  }
  PutText(node.name);

  int64_t biu = 0;
  int64_t end = 0;
  // Asking for a key the kind does not accept simply gives the fallback, as ParseLine has already
  // refused it. The shared branches below rely on this too, for instance when a string asks for
  // mustexist.
  if (!Number(node, "biu", 0, 1, 0, biu) || !Number(node, "end", 0, UINT16_MAX, 0, end)) {
    return false;
  }
  const uint8_t biuBit = biu != 0 ? kEntryFlagBiu : 0;
  // The flags byte made from the keys, unless flags= gives it.
  auto flagsOr = [&](uint8_t made, int64_t& flags) {
    // The given byte replaces the made one entirely. A byte with min=5 flags=0 is written without
    // its range flag, yet the 5 still goes into the payload.
    return Number(node, "flags", 0, 255, made, flags);
  };
  int64_t flags = 0;
  // Goes by whether the key is present, not by its value: min=0 sets the flag, while a missing min
  // writes the same 0 without it.
  const uint8_t rangeBits =
      static_cast<uint8_t>((node.values.count("min") != 0 ? kRangeHasMinimum : 0) |
                           (node.values.count("max") != 0 ? kRangeHasMaximum : 0));

  if (code <= kEntryCodeLastString || code == kEntryCodeFileName || code == kEntryCodeDirName) {
    int64_t maxLength = 0;
    int64_t mustExist = 0;
    int64_t overwrite = 0;
    if (!Number(node, "max", 0, UINT16_MAX, 0, maxLength) ||
        !Number(node, "mustexist", 0, 1, 0, mustExist) ||
        !Number(node, "overwrite", 0, 1, 0, overwrite) ||
        !flagsOr(static_cast<uint8_t>(biuBit | mustExist | overwrite << 1), flags)) {
      return false;
    }
    PutU16(static_cast<uint64_t>(maxLength));
    PutU8(static_cast<uint64_t>(flags));
    PutU16(static_cast<uint64_t>(end));
    return true;
  }
  switch (code) {
    case kEntryCodeMasked: {
      int64_t maskFlag = 0;
      if (!Number(node, "maskflag", 0, 1, 0, maskFlag) ||
          !flagsOr(static_cast<uint8_t>(biuBit | maskFlag), flags)) {
        return false;
      }
      const auto mask = node.values.find("mask");
      // A missing mask is written as a text of length 0, so the fields after it keep their order.
      const std::string text = mask != node.values.end() ? mask->second : "";
      if (text.size() > UINT16_MAX) return Fail(node.line, "mask longer than 65535 bytes");
      PutText(text);
      PutU8(static_cast<uint64_t>(flags));
      PutU16(static_cast<uint64_t>(end));
      return true;
    }
    case kEntryCodeByte:
    case kEntryCodeShort:
    case kEntryCodeLong: {
      // The bounds match the width written below, so narrowing loses nothing: a short with min=-2
      // puts out FE FF, which a signed 16-bit read turns back into -2.
      const int64_t low = code == kEntryCodeByte    ? 0
                          : code == kEntryCodeShort ? INT16_MIN
                                                    : INT32_MIN;
      const int64_t high = code == kEntryCodeByte    ? UINT8_MAX
                           : code == kEntryCodeShort ? INT16_MAX
                                                     : INT32_MAX;
      int64_t minimum = 0;
      int64_t maximum = 0;
      if (!Number(node, "min", low, high, 0, minimum) ||
          !Number(node, "max", low, high, 0, maximum) ||
          !flagsOr(static_cast<uint8_t>(biuBit | rangeBits), flags)) {
        return false;
      }
      PutU8(static_cast<uint64_t>(flags));
      if (code == kEntryCodeByte) {
        PutU8(static_cast<uint64_t>(minimum));
        PutU8(static_cast<uint64_t>(maximum));
      } else if (code == kEntryCodeShort) {
        PutU16(static_cast<uint64_t>(minimum));
        PutU16(static_cast<uint64_t>(maximum));
      } else {
        PutU32(static_cast<uint64_t>(minimum));
        PutU32(static_cast<uint64_t>(maximum));
      }
      PutU16(static_cast<uint64_t>(end));
      return true;
    }
    case kEntryCodeFloat:
    case kEntryCodeFixed: {
      int64_t places = 0;
      double minimum = 0.0;
      double maximum = 0.0;
      if (!Number(node, "places", 0, UINT8_MAX, 0, places) || !Real(node, "min", minimum) ||
          !Real(node, "max", maximum) ||
          !flagsOr(static_cast<uint8_t>(biuBit | rangeBits), flags)) {
        return false;
      }
      // Both limits are written even when absent, as 0.0, so the payload after the name is always
      // 20 bytes: 1 + 1 + 8 + 8 + 2.
      PutU8(static_cast<uint64_t>(places));
      PutU8(static_cast<uint64_t>(flags));
      PutDouble(minimum);
      PutDouble(maximum);
      PutU16(static_cast<uint64_t>(end));
      return true;
    }
    case kEntryCodeBool:
    case kEntryCodeDate:
    case kEntryCodeTime:
    case kEntryCodeDateTime:
      if (!flagsOr(biuBit, flags)) return false;
      PutU8(static_cast<uint64_t>(flags));
      PutU16(static_cast<uint64_t>(end));
      return true;
    case kEntryCodeMemo:
    case kEntryCodeBlob: {
      int64_t size = 0;
      int64_t lineLength = 0;
      int64_t lines = 0;
      if (!Number(node, "size", 0, UINT32_MAX, 0, size) ||
          !Number(node, "linelen", 0, UINT16_MAX, 0, lineLength) ||
          !Number(node, "lines", 0, UINT16_MAX, 0, lines) || !flagsOr(biuBit, flags)) {
        return false;
      }
      PutU32(static_cast<uint64_t>(size));
      PutU8(static_cast<uint64_t>(flags));
      // Only a memo has these two words between the flags and the end word; a blob goes straight
      // on to its end.
      if (code == kEntryCodeMemo) {
        PutU16(static_cast<uint64_t>(lineLength));
        PutU16(static_cast<uint64_t>(lines));
      }
      PutU16(static_cast<uint64_t>(end));
      return true;
    }
    default:
      break;
  }

  // Arrays, lists, groups and unions: a count, then the lines below them inline.
  int64_t n = 0;
  // n changes only the count written: n=5 above two lines writes 5 and then just the two children.
  if (!Number(node, "n", 0, UINT16_MAX, static_cast<int64_t>(node.children.size()), n)) {
    return false;
  }
  // These two kinds put a count and flags before n, and the bounded list puts its rows there. The
  // plain list, the groups and the union have nothing in between.
  if (code == kEntryCodeArray || code == kEntryCodeListArray) {
    int64_t count = 0;
    int64_t keep = 0;
    if (!Number(node, "count", 0, UINT16_MAX, 0, count) || !Number(node, "keep", 0, 1, 0, keep) ||
        !flagsOr(static_cast<uint8_t>(keep), flags)) {
      return false;
    }
    PutU16(static_cast<uint64_t>(count));
    PutU8(static_cast<uint64_t>(flags));
  } else if (code == kEntryCodeBoundedList) {
    int64_t rows = 0;
    if (!Number(node, "rows", 0, UINT16_MAX, 0, rows)) return false;
    PutU16(static_cast<uint64_t>(rows));
  }
  PutU16(static_cast<uint64_t>(n));
  // Each child is written whole, with its own code, name and payload, before the next one starts.
  // Children get no slot in the offset table.
  for (const NODE& child : node.children) {
    if (!Emit(child)) return false;
  }
  return true;
}

bool COMPILER::Compile(const std::string& source, std::string& bytes, std::string& error) {
  std::vector<NODE> entries;
  // The chain of open lines from the entry down to the last line read.
  std::vector<NODE*> open;
  size_t start = 0;
  int line = 0;
  bool ok = true;
  while (ok && start <= source.size()) {
    size_t stop = source.find('\n', start);
    if (stop == std::string::npos) stop = source.size();
    const std::string text = source.substr(start, stop - start);
    start = stop + 1;
    ++line;
    // A tab counts as one column, just like a space, so lines that mix the two nest by character
    // count and not by how they look.
    size_t indent = 0;
    while (indent < text.size() && (text[indent] == ' ' || text[indent] == '\t')) ++indent;
    // The \r test catches blank lines with CRLF ends. These skips also guarantee ParseLine at
    // least one token, which it reads without checking.
    if (indent == text.size() || text[indent] == '#' || text[indent] == '\r') continue;
    NODE node;
    node.indent = indent;
    if (!ParseLine(text.substr(indent), line, node)) {
      ok = false;
      break;
    }
    if (indent == 0) {
      entries.push_back(std::move(node));
      // Growing entries may move the earlier ones, so no pointer into them may be kept; the chain
      // restarts at the new entry.
      open.assign(1, &entries.back());
      continue;
    }
    while (!open.empty() && open.back()->indent >= indent) open.pop_back();
    // An entry has indent 0 and is never popped here, so the chain is empty only before the first
    // entry.
    if (open.empty()) {
      ok = Fail(line, "an indented line needs a line above it to belong to");
      break;
    }
    // Growing this vector may move the new line's siblings, but none of them is still open: the
    // loop above popped each line indented as far or further. Only ancestors stay in the chain,
    // and they do not move. After indents 0, 2, 4 a line at 2 closes the last two and goes under
    // the entry.
    open.back()->children.push_back(std::move(node));
    open.push_back(&open.back()->children.back());
  }
  if (ok && entries.empty()) ok = Fail(line, "no entries");
  if (ok) {
    out_.assign(kKrz2Magic, sizeof kKrz2Magic);
    PutU32(entries.size());
    PutU32(kKrz2HeaderSize);
    const size_t tableAt = out_.size();
    // Zeros hold the table's place until the start of each entry is known.
    out_.append(4 * entries.size(), '\0');
    for (size_t i = 0; ok && i < entries.size(); ++i) {
      const uint64_t offset = out_.size();
      // Taken before Emit lengthens out_, and written in place because PutU32 can only append.
      // With two entries the first starts at 12 + 8 = 20; if it is "bool Ok", it takes 2 + 2 + 2 +
      // 1 + 2 = 9 bytes and the second starts at 29.
      for (int b = 0; b < 4; ++b) out_[tableAt + 4 * i + b] = static_cast<char>(offset >> (8 * b));
      ok = Emit(entries[i]);
    }
  }
  // On failure only error is set and bytes keeps its old content; on success error is left alone.
  if (!ok) {
    error = error_;
    return false;
  }
  bytes = out_;
  return true;
}

}  // namespace

bool CompileKrz2Source(const std::string& source, std::string& bytes, std::string& error) {
  // A new compiler for each call, so no output or message carries over from an earlier one.
  COMPILER compiler;
  return compiler.Compile(source, bytes, error);
}
