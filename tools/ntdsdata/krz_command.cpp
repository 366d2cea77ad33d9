// ntdsdata krz build OUT IN.txt: compiles the readable source form of a compiled schema into a
// KRZ2 file. ntdsdata krz dump FILE [ENTRY]: loads one entry as the schema loader does and
// prints one line per descriptor, indented two spaces per level, or "none" when the load fails.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "datamodel/krz2_defined_mem_dm_schema.h"
#include "datamodel/krz2_interpreter.h"
#include "datamodel/krz2_source.h"
#include "datamodel/schema_field_info.h"
#include "foundation/c_locale.h"
#include "foundation/file_layer.h"
#include "foundation/pool.h"
#include "tools/ntdsdata/commands.h"

namespace {

// The pool the engine loads its record's schema into, so that a schema the engine cannot load
// fails here as well ("Memory pool empty (500000)").
constexpr int32_t kDumpPoolSize = kRecordPoolSize;

// Answers 2 itself, so main, which prints the general usage only for a negative result, adds
// nothing to this message.
int Usage() {
  std::fprintf(stderr, "usage: ntdsdata krz build OUT IN.txt | ntdsdata krz dump FILE [ENTRY]\n");
  return 2;
}

// A word as the source form reads it: quoted when empty or holding blanks, quotes or #.
std::string Word(const char* text) {
  // A null name is treated as an empty one and comes out as a pair of quotes, so every descriptor
  // line still has something in the name's place.
  const std::string word = text != nullptr ? text : "";
  if (!word.empty() && word.find_first_of(" \t\r\n\"#\\") == std::string::npos) return word;
  std::string quoted = "\"";
  for (const char c : word) {
    // Inside the quotes only a quote or a backslash gets a backslash in front; blanks and line
    // ends stay as they are. The text a b"c becomes "a b\"c".
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  return quoted + "\"";
}

// The shortest text that reads back as the same double.
std::string Real(double value) {
  char text[64];
  // Fifteen digits are enough for 0.1, which prints as 0.1. The sum of 0.1 and 0.2 reads back
  // wrong at 15 and 16 digits, where it prints as 0.3, and needs 17: 0.30000000000000004.
  // Seventeen digits identify any double, so the last pass needs no fallback.
  for (int digits = 15; digits <= 17; ++digits) {
    FormatInCLocale(text, sizeof text, "%.*g", digits, value);
    // NaN compares unequal even to itself, so it is accepted by its own test. Reading back in the
    // C locale matches how the text was written, whatever decimal point the process locale uses.
    if (std::isnan(value) || strtod_l(text, nullptr, CLocale()) == value) break;
  }
  return text;
}

// Builds the part of a descriptor's line after its type and subtype. Each attribute brings its own
// leading space, so Dump can append the result directly and a descriptor without attributes leaves
// no trailing blank. The type code alone selects the class to cast to, and the casts are
// unchecked, so a new case must pair a code with the class its descriptors really have.
std::string Attributes(const SCHEMA_FIELD_INFO* info) {
  std::string out;
  auto add = [&out](const char* key, const std::string& value) {
    out += " ";
    out += key;
    out += "=";
    out += value;
  };
  auto number = [&add](const char* key, int64_t value) { add(key, std::to_string(value)); };
  const uint16_t type = info->GetType();
  if (IsTextType(type)) {
    const SCHEMA_BASE_STRING_FIELD_INFO* text =
        static_cast<const SCHEMA_BASE_STRING_FIELD_INFO*>(info);
    // For text, max is the longest length; for the ranged types below the same key is the upper
    // bound of the value.
    number("max", text->maxLength);
    if (type == kTypeMasked) {
      const SCHEMA_MASKED_FIELD_INFO* masked = static_cast<const SCHEMA_MASKED_FIELD_INFO*>(info);
      add("mask", Word(masked->mask));
      // Flags are printed only when set, and any value other than zero prints as 1.
      if (masked->maskFlag != 0) number("maskflag", 1);
    } else if (type == kTypeFileName) {
      const SCHEMA_FILENAME_FIELD_INFO* file = static_cast<const SCHEMA_FILENAME_FIELD_INFO*>(info);
      if (file->MustExist != 0) number("mustexist", 1);
      if (file->OverwriteWarning != 0) number("overwrite", 1);
    } else if (type == kTypeDirName) {
      const SCHEMA_DIRNAME_FIELD_INFO* dir = static_cast<const SCHEMA_DIRNAME_FIELD_INFO*>(info);
      if (dir->MustExist != 0) number("mustexist", 1);
      if (dir->OverwriteWarning != 0) number("overwrite", 1);
    }
  }
  // Generic because the bounds have a different type in each class; print turns one bound into
  // text. A bound that is not set gives no attribute, which keeps "no minimum" distinct from
  // min=0.
  auto range = [&](const auto* ranged, auto print) {
    if (ranged->HasMinimum()) add("min", print(ranged->minimum));
    if (ranged->HasMaximum()) add("max", print(ranged->maximum));
  };
  auto integer = [](auto value) { return std::to_string(static_cast<int64_t>(value)); };
  switch (type) {
    case kTypeByte:
      range(static_cast<const SCHEMA_BYTE_FIELD_INFO*>(info), integer);
      break;
    case kTypeShort:
      range(static_cast<const SCHEMA_SHORT_FIELD_INFO*>(info), integer);
      break;
    case kTypeLong:
      range(static_cast<const SCHEMA_LONG_FIELD_INFO*>(info), integer);
      break;
    case kTypeFloat: {
      const SCHEMA_FLOAT_FIELD_INFO* precise = static_cast<const SCHEMA_FLOAT_FIELD_INFO*>(info);
      range(precise, Real);
      number("places", precise->decimalPlaces);
      break;
    }
    case kTypeFixed: {
      const SCHEMA_FIXED_FIELD_INFO* precise = static_cast<const SCHEMA_FIXED_FIELD_INFO*>(info);
      range(precise, Real);
      number("places", precise->decimalPlaces);
      break;
    }
    case kTypeDate:
    case kTypeDateTime:
      // Both date types share one class, and their bounds print as doubles, so a fraction is kept.
      range(static_cast<const SCHEMA_DATE_FIELD_INFO*>(info), Real);
      break;
    default:
      break;
  }
  if (info->IsBiuAllowed() != 0) number("biu", 1);
  if (type == kTypeArray) {
    const SCHEMA_ARRAY_FIELD_INFO* array = static_cast<const SCHEMA_ARRAY_FIELD_INFO*>(info);
    number("count", array->elementCount);
    if (array->keepPositions != 0) number("keep", 1);
  } else if (type == kTypeListArray) {
    // The same attributes as a plain array, but read through a different class, hence the separate
    // branch.
    const SCHEMA_LIST_ARRAY_FIELD_INFO* array =
        static_cast<const SCHEMA_LIST_ARRAY_FIELD_INFO*>(info);
    number("count", array->elementCount);
    if (array->keepPositions != 0) number("keep", 1);
  } else if (type == kTypeList) {
    number("rows", static_cast<const SCHEMA_LIST_FIELD_INFO*>(info)->maxRows);
  } else if (type == kTypeMemo) {
    const SCHEMA_MEMO_FIELD_INFO* memo = static_cast<const SCHEMA_MEMO_FIELD_INFO*>(info);
    number("lines", memo->maxLines);
    number("linelen", memo->maxLineLength);
    number("size", memo->maxSize);
  } else if (type == kTypeBlob) {
    number("size", static_cast<const SCHEMA_BLOB_FIELD_INFO*>(info)->maxSize);
  }
  return out;
}

// Prints the descriptor before what it holds, so each parent stands above its deeper-indented
// children. The indentation is an empty string padded to twice the level: none at level 0, four
// blanks at level 2.
void Dump(const SCHEMA_FIELD_INFO* info, int level) {
  std::printf("%*s%s type=%u sub=%u%s\n", 2 * level, "", Word(info->name).c_str(),
              static_cast<unsigned>(info->GetType()), static_cast<unsigned>(info->GetSubType()),
              Attributes(info).c_str());
  const uint16_t type = info->GetType();
  if (IsRepeatingType(type)) {
    const SCHEMA_FIELD_INFO* element =
        static_cast<const SCHEMA_FIELD_MODIFIER_FIELD_INFO*>(info)->element;
    // A repeating type has one element descriptor, not a child table; when it is null only the
    // parent's line appears.
    if (element != nullptr) Dump(element, level + 1);
  } else if (IsContainerType(type)) {
    const SCHEMA_FIELD_INFO_CONTAINER* container =
        static_cast<const SCHEMA_FIELD_INFO_CONTAINER*>(info);
    for (uint16_t i = 0; i < container->childCount; ++i) {
      // The count covers null slots too, so they are skipped here rather than ending the loop.
      if (container->children[i] != nullptr) Dump(container->children[i], level + 1);
    }
  }
}

// The source is compiled completely in memory before the output is opened, so an error in the
// source leaves an existing output file untouched.
int Build(const char* outName, const char* inName) {
  std::ifstream in(inName, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "ntdsdata: cannot read %s\n", inName);
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string bytes;
  std::string error;
  if (!CompileKrz2Source(text.str(), bytes, error)) {
    std::fprintf(stderr, "ntdsdata: %s: %s\n", inName, error.c_str());
    return 2;
  }
  const int32_t handle = FileOpen(outName, AccessOfMode(kOpenWriteNew));
  // A short write counts as a failure, just like a refused open.
  bool written =
      handle >= 0 && FileWrite(handle, bytes.data(), static_cast<uint32_t>(bytes.size())) ==
                         static_cast<int32_t>(bytes.size());
  // The handle is closed even after a failed write, and an error on closing fails the build
  // although all bytes were accepted.
  if (handle >= 0 && FileClose(handle) < 0) written = false;
  if (!written) {
    std::fprintf(stderr, "ntdsdata: cannot write %s\n", outName);
    return 2;
  }
  return 0;
}

int DumpFile(const char* fileName, const char* entryText) {
  // Without an ENTRY argument, entry 0 is dumped.
  uint16_t entry = 0;
  if (entryText != nullptr && !ParseUInt16(entryText, entry)) {
    std::fprintf(stderr, "ntdsdata: entry %s is not a number from 0 to 65535\n", entryText);
    return 2;
  }
  // The loader ends the process on a file it cannot open; the tool says so plainly instead.
  if (FileAccess(fileName, 0) < 0) {
    std::fprintf(stderr, "ntdsdata: cannot read %s\n", fileName);
    return 2;
  }
  POOL pool(kDumpPoolSize);
  // The descriptors are loaded into the local pool, so the tree may be used only until this
  // function returns.
  const SCHEMA_FIELD_INFO* root = MEMDM_KRZ2_INTERPRETER::LoadTable(&pool, fileName, entry);
  if (root == nullptr) {
    std::printf("none\n");
    return 2;
  }
  Dump(root, 0);
  return 0;
}

}  // namespace

int RunKrzCommand(int argc, char** argv) {
  // The count includes the subcommand word: build needs exactly two names after it, dump a file
  // and at most one entry.
  if (argc == 3 && std::strcmp(argv[0], "build") == 0) return Build(argv[1], argv[2]);
  if ((argc == 2 || argc == 3) && std::strcmp(argv[0], "dump") == 0) {
    return DumpFile(argv[1], argc == 3 ? argv[2] : nullptr);
  }
  return Usage();
}
