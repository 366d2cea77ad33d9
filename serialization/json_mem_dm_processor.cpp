// JSON_MEM_DM_PROCESSOR: keys placed on fields, values handed to the populater, arrays walked
// element by element and row by row, and whatever does not fit skipped with its content.
#include "serialization/json_mem_dm_processor.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "datamodel/array_fields.h"
#include "datamodel/container_fields.h"
#include "datamodel/field_paths.h"
#include "datamodel/schema_field_info.h"
#include "datamodel/schema_repeating_field.h"
#include "foundation/text_utilities.h"
#include "serialization/memory_stream.h"

namespace {

// The first size and the growth step given to the scratch stream that BeginParse makes.
constexpr int32_t kScratchInitialSize = 1024;
constexpr int32_t kScratchGrowthStep = 4194304;
constexpr char kReplacement = '?';

const char* BiuWord(int32_t kind) { return kind == kSpecialInappropriate ? "Inapp" : "Unk"; }

// Memo and blob fields take the special states whatever their descriptor says (their storage
// keeps the state), and the writer writes those states: the reader must take them back.
bool TakesBiu(SCHEMA_FIELD* field) {
  const uint16_t type = field->GetType();
  return field->GetFieldInfo()->IsBiuAllowed() != 0 || type == kTypeMemo || type == kTypeBlob;
}

// The value 0 to 15, or -1 for another character; both digits of a pair must be tested before they
// are shifted together.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsHexBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// The stacks get two entries more than the depth because callbacks write above the current level:
// OnMapKey one above, OnEndMap two. A maximum depth of 128 gives 130 pointers in each. They start
// as null, which the lookups read as no field. An ignoreLevel_ equal to the maximum depth is the
// resting value, meaning that no skip has been set.
JSON_MEM_DM_PROCESSOR::JSON_MEM_DM_PROCESSOR(MESSAGE_HANDLER* handler, SCHEMA_FIELD* root,
                                             BASE_JSON_MEM_DM_POPULATER* populater,
                                             uint16_t maximumDepth)
    : BASE_TRACKING_JSON_PROCESSOR(handler, maximumDepth),
      root_(root),
      ignoreLevel_(maximumDepth),
      populater_(populater) {
  const uint32_t levels = static_cast<uint32_t>(maximumDepth) + 2;
  const int32_t bytes = static_cast<int32_t>(levels * sizeof(SCHEMA_FIELD*));
  fields_ = static_cast<SCHEMA_FIELD**>(PoolOf(this)->AllocRaw(bytes));
  arrays_ = static_cast<SCHEMA_FIELD**>(PoolOf(this)->AllocRaw(bytes));
  std::memset(fields_, 0, static_cast<size_t>(bytes));
  std::memset(arrays_, 0, static_cast<size_t>(bytes));
}

// Covers a parse that ended without EndParse; after EndParse the pointer is null and the delete
// does nothing.
JSON_MEM_DM_PROCESSOR::~JSON_MEM_DM_PROCESSOR() { delete scratch_; }

// Drops whatever an earlier parse left, so that one processor can read several documents: old
// field pointers, a skip still in force and its reason.
void JSON_MEM_DM_PROCESSOR::BeginParse(JSON_PARSE_STATE* state) {
  ignoreLevel_ = maximumDepth_;
  const size_t bytes = (static_cast<size_t>(maximumDepth_) + 2) * sizeof(SCHEMA_FIELD*);
  std::memset(fields_, 0, bytes);
  std::memset(arrays_, 0, bytes);
  skipReason_[0] = 0;
  // Made above the reader's parse state in the pool and given back before it.
  delete scratch_;
  scratch_ = new (PoolOf(this)) DYNAMIC_STRING_STREAM(kScratchInitialSize, kScratchGrowthStep);
  BASE_TRACKING_JSON_PROCESSOR::BeginParse(state);
}

int16_t JSON_MEM_DM_PROCESSOR::EndParse(int16_t result) {
  delete scratch_;
  // A null pointer makes CopyToScratch and SetBlobFromHex refuse work outside a parse, and keeps
  // the destructor from deleting the stream twice.
  scratch_ = nullptr;
  return BASE_TRACKING_JSON_PROCESSOR::EndParse(result);
}

// Searches downwards from level - 1; the entry at level itself is not looked at. With the root at
// 0 and null at 1 and 2, level 3 yields the root. Since null entries are stepped over, a refused
// key resolves to its parent's field, so whoever stores null for a refusal must also start a skip,
// or the value would land in the parent.
SCHEMA_FIELD* JSON_MEM_DM_PROCESSOR::NearestFieldBelow(uint32_t level) const {
  for (uint32_t i = level; i > 0; --i) {
    if (fields_[i - 1] != nullptr) return fields_[i - 1];
  }
  return nullptr;
}

SCHEMA_FIELD* JSON_MEM_DM_PROCESSOR::CurrentFieldAt(uint32_t level) const {
  SCHEMA_FIELD* field = NearestFieldBelow(level);
  if (field == nullptr && baseNameOptional_ != 0) return root_;
  return field;
}

SCHEMA_FIELD* JSON_MEM_DM_PROCESSOR::CurrentField(const char* event) {
  SCHEMA_FIELD* field = CurrentFieldAt(depth_);
  if (field == nullptr) ReportError("No current field - %s\n", event);
  return field;
}

// The name is built with the one buffer name_, so a message should name one field only: a second
// call may overwrite the first name.
const char* JSON_MEM_DM_PROCESSOR::FieldName(SCHEMA_FIELD* field) {
  if (field == nullptr) return "<No field>";
  return GetFieldFullName(field, name_, sizeof name_);
}

// The reason goes together with the level; left behind, it would be reported for a later skip with
// another cause.
void JSON_MEM_DM_PROCESSOR::EndSkipping() {
  ignoreLevel_ = maximumDepth_;
  skipReason_[0] = 0;
}

void JSON_MEM_DM_PROCESSOR::SetSkipReason(const char* reason) {
  std::strncpy(skipReason_, reason, sizeof skipReason_ - 1);
  // strncpy writes no terminator when the reason fills the space it was given.
  skipReason_[sizeof skipReason_ - 1] = 0;
}

// A skip with a reason, such as a full array, repeats it for each key, value or array start
// dropped. A skip begun by IgnoreDeeper was reported when it began and sets no reason, so its
// content passes without further errors.
void JSON_MEM_DM_PROCESSOR::ReportIgnored() {
  if (skipReason_[0] != 0) {
    SCHEMA_FIELD* field = CurrentFieldAt(depth_);
    if (field != nullptr) {
      ReportError("%s %s\n", FieldName(field), skipReason_);
    } else {
      ReportError("%s\n", skipReason_);
    }
  }
  if (trace_ != 0) Report(kJsonReportInformation, "Ignoring\n");
}

// When the container at level 3 ends, a skip from level 3 or 5 is lifted, while one from level 2
// belongs to an outer container and goes on. The resting value may pass the test too, which merely
// sets it again.
void JSON_MEM_DM_PROCESSOR::LeaveLevel(uint32_t containerLevel) {
  // The container that ends holds every level from its own: a skip that began there or deeper
  // cannot outlast it. (Measured from the level inside it instead, a full array among the
  // elements of another would keep the rest of the outer array skipped.)
  if (ignoreLevel_ >= containerLevel) EndSkipping();
}

// The stream is emptied first, so a pointer from an earlier call must not be used after the next
// one. The length is bounded before it is cast to 32 bits.
char* JSON_MEM_DM_PROCESSOR::CopyToScratch(const char* text, size_t length) {
  if (scratch_ == nullptr || length >= static_cast<size_t>(INT32_MAX)) return nullptr;
  scratch_->SetSize(0);
  if (scratch_->CheckedWrite(text, static_cast<int32_t>(length)) < 0) return nullptr;
  return scratch_->GetBuffer();
}

// The field stack cannot answer this, because "val" and "biu" both place the same scalar field;
// the key's name in the path can.
bool JSON_MEM_DM_PROCESSOR::IsBiuValue() {
  if (depth_ == 0) return false;
  const PathEntry& entry = path_[depth_ - 1];
  return entry.kind == kKeyEntry && std::strcmp(NameAt(entry.value), "biu") == 0;
}

int16_t JSON_MEM_DM_PROCESSOR::OnMapKey(const char* text, size_t length) {
  if (IsSkipped()) {
    ReportIgnored();
    // Skipped events still go to the base class, as in the other callbacks: this class never moves
    // depth_ itself and depends on it staying in step with the document.
    return BASE_TRACKING_JSON_PROCESSOR::OnMapKey(text, length);
  }
  // A key refused at depth 2 sets the skip to level 3, covering its value but not its siblings.
  // The next key at depth 2 therefore gets here and lifts the skip.
  EndSkipping();
  const uint32_t level = depth_;
  // Fields of the previous key and its content are dropped, so that the new key's value cannot be
  // matched to them.
  fields_[level] = nullptr;
  fields_[level + 1] = nullptr;
  // The key is copied to get a terminated string for the comparisons and messages below.
  const char* key = CopyToScratch(text, length);
  if (key == nullptr) {
    ReportError("Key name of %zu bytes cannot be kept\n", length);
    IgnoreDeeper();
    return BASE_TRACKING_JSON_PROCESSOR::OnMapKey(text, length);
  }
  SCHEMA_FIELD* parent = NearestFieldBelow(level);
  if (parent != nullptr) {
    PlaceKey(parent, key, level);
  } else {
    // No field below means a top-level key. The root's own name is compared first, even with
    // base-name-optional, so a child that shares the root's name cannot be reached directly from
    // the top. With root "R", the document {"id": 7} places the child "id" at this level, just as
    // {"R": {"id": 7}} places it one object further in.
    const char* rootName = root_->GetFieldInfo()->Name();
    if (std::strcmp(key, rootName) == 0) {
      fields_[level] = root_;
    } else if (baseNameOptional_ != 0) {
      fields_[level] = root_;
      PlaceKey(root_, key, level);
    } else {
      ReportError("Expected key name of %s found %s\n", rootName, key);
      IgnoreDeeper();
    }
  }
  return BASE_TRACKING_JSON_PROCESSOR::OnMapKey(text, length);
}

// On return the level holds either the field for the key's value, or null together with a skip
// that starts one level deeper.
void JSON_MEM_DM_PROCESSOR::PlaceKey(SCHEMA_FIELD* parent, const char* key, uint32_t level) {
  const uint16_t type = parent->GetType();
  if (IsScalarType(type)) {
    if (std::strcmp(key, "biu") == 0) {
      // Checked at the key, so that for a field without these states the value is skipped and
      // cannot be stored as an ordinary number.
      if (!TakesBiu(parent)) {
        fields_[level] = nullptr;
        ReportError("%s - BIU not supported for this field\n", FieldName(parent));
        IgnoreDeeper();
        return;
      }
      fields_[level] = parent;
    } else if (std::strcmp(key, "val") == 0) {
      // The wrapped form puts the scalar itself at this level, so {"val": 5} reaches the same
      // setter as a plain 5.
      fields_[level] = parent;
    } else {
      fields_[level] = nullptr;
      ReportError("%s - Unexpected key name of %s found\n", FieldName(parent), key);
      IgnoreDeeper();
    }
    return;
  }
  if (IsContainerType(type)) {
    SCHEMA_FIELD_CONTAINER* group = static_cast<SCHEMA_FIELD_CONTAINER*>(parent);
    const int16_t index =
        static_cast<const SCHEMA_FIELD_INFO_CONTAINER*>(group->GetFieldInfo())->FindChild(key);
    // A negative index stands for an unknown name, and the test for null below covers it.
    SCHEMA_FIELD* child = index >= 0 ? group->Child(static_cast<uint16_t>(index)) : nullptr;
    fields_[level] = child;
    if (child == nullptr) {
      ReportError("%s is not a valid child field of %s\n", key, FieldName(group));
      IgnoreDeeper();
    }
    return;
  }
  fields_[level] = nullptr;
  ReportError("%s - Unexpected key %s found\n", FieldName(parent), key);
  IgnoreDeeper();
}

// Clears the levels inside the object that ended, so the next object starts without its fields.
// The entry at level - 1 stays: for an object in an array it is the element, which NextArrayItem
// still has to read. That same level is passed to LeaveLevel, with 0 kept from wrapping round.
int16_t JSON_MEM_DM_PROCESSOR::OnEndMap() {
  const uint32_t level = depth_;
  fields_[level] = nullptr;
  fields_[level + 1] = nullptr;
  fields_[level + 2] = nullptr;
  LeaveLevel(level > 0 ? level - 1 : 0);
  return BASE_TRACKING_JSON_PROCESSOR::OnEndMap();
}

void JSON_MEM_DM_PROCESSOR::SetBiuValue(SCHEMA_FIELD* field, int32_t kind) {
  if (populater_->SetBiu(field, kind) < 0) {
    ReportError("Error setting field %s as %s\n", FieldName(field), BiuWord(kind));
  } else if (trace_ != 0) {
    Report(kJsonReportInformation, "Set field %s to %s\n", FieldName(field), BiuWord(kind));
  }
}

void JSON_MEM_DM_PROCESSOR::ClearField(SCHEMA_FIELD* field) {
  if (populater_->Clear(field) < 0) {
    ReportError("Error clearing field %s\n", FieldName(field));
  } else if (trace_ != 0) {
    Report(kJsonReportInformation, "Clearing field %s\n", FieldName(field));
  }
}

int16_t JSON_MEM_DM_PROCESSOR::OnNull() {
  if (IsSkipped()) {
    ReportIgnored();
  } else if (SCHEMA_FIELD* field = CurrentField("unable to process null")) {
    // null under "biu" blanks the field as a plain null does.
    ClearField(field);
  }
  return BASE_TRACKING_JSON_PROCESSOR::OnNull();
}

// A boolean is never a state, so under "biu" it is refused and the field keeps what it had.
int16_t JSON_MEM_DM_PROCESSOR::OnBoolean(int16_t flag) {
  if (IsSkipped()) {
    ReportIgnored();
  } else if (SCHEMA_FIELD* field = CurrentField("unable to process bool")) {
    if (IsBiuValue()) {
      ReportError("Invalid biu value for %s\n", FieldName(field));
    } else if (populater_->SetBool(field, flag) < 0) {
      ReportError("Error setting field %s to %s\n", FieldName(field), flag != 0 ? "True" : "False");
    } else if (trace_ != 0) {
      Report(kJsonReportInformation, "Setting field %s\n", FieldName(field));
    }
  }
  return BASE_TRACKING_JSON_PROCESSOR::OnBoolean(flag);
}

// The "biu" test comes before the range test and the store: {"biu": 1} sets a state where a plain
// 1 stores a number, and {"biu": 3} is reported and changes nothing. Outside "biu", 2147483647 is
// stored and 2147483648 is reported.
int16_t JSON_MEM_DM_PROCESSOR::OnInteger(int64_t value) {
  if (IsSkipped()) {
    ReportIgnored();
  } else if (SCHEMA_FIELD* field = CurrentField("unable to process int")) {
    if (IsBiuValue()) {
      if (value == kSpecialInappropriate || value == kSpecialUnknown) {
        SetBiuValue(field, static_cast<int32_t>(value));
      } else {
        ReportError("Invalid biu value for %s\n", FieldName(field));
      }
    } else if (value > INT32_MAX || value < INT32_MIN) {
      // No field holds more than 32 bits: cutting the value would store another number.
      ReportError("Large ints not handled %lld\n", static_cast<long long>(value));
    } else if (populater_->SetLong(field, static_cast<int32_t>(value)) < 0) {
      ReportError("Error setting field %s %lld\n", FieldName(field), static_cast<long long>(value));
    } else if (trace_ != 0) {
      Report(kJsonReportInformation, "Set field %s to %lld\n", FieldName(field),
             static_cast<long long>(value));
    }
  }
  return BASE_TRACKING_JSON_PROCESSOR::OnInteger(value);
}

// The range test is written as a negation so that NaN, for which every ordered comparison is
// false, is refused along with infinities and numbers such as 1e39.
int16_t JSON_MEM_DM_PROCESSOR::OnDouble(double value) {
  if (IsSkipped()) {
    ReportIgnored();
  } else if (SCHEMA_FIELD* field = CurrentField("unable to process float")) {
    if (IsBiuValue()) {
      ReportError("Invalid biu value for %s\n", FieldName(field));
    } else if (!(std::fabs(value) <= FLT_MAX)) {
      // Beyond the 32-bit float the value passes through it has no narrowed form.
      ReportError("Error setting field %s to %f\n", FieldName(field), value);
    } else {
      // Precision is lost here: 0.1 becomes about 0.1000000015 when the populater widens it again.
      // The trace message prints the narrowed number, the error message the one read.
      const float narrowed = static_cast<float>(value);
      if (populater_->SetFloat(field, narrowed) < 0) {
        ReportError("Error setting field %s to %f\n", FieldName(field), value);
      } else {
        Report(kJsonReportInformation, "Set field %s to %f\n", FieldName(field),
               static_cast<double>(narrowed));
      }
    }
  }
  return BASE_TRACKING_JSON_PROCESSOR::OnDouble(value);
}

int16_t JSON_MEM_DM_PROCESSOR::OnString(const char* text, size_t length) {
  if (IsSkipped()) {
    ReportIgnored();
  } else if (SCHEMA_FIELD* field = CurrentField("unable to process string")) {
    if (IsBiuValue()) {
      ReportError("Invalid biu value for %s\n", FieldName(field));
    } else if (field->GetType() == kTypeBlob) {
      // The blob's digits are read straight from the parser's text, because the scratch stream is
      // needed for the decoded bytes.
      SetBlobFromHex(field, text, length);
    } else {
      // The conversion works on a copy, as the parser's text is const. A length too large for the
      // 32-bit cast below does no harm, since the copy is then null and the test stops before the
      // length is used.
      char* converted = CopyToScratch(text, length);
      int32_t convertedLength = static_cast<int32_t>(length);
      // Characters without an 8-bit form become the replacement: only malformed input fails.
      if (converted == nullptr ||
          Utf8ToLatin1(converted, convertedLength, kReplacement) == kUtf8Malformed) {
        ReportError("Failed to convert string\n");
      } else {
        // A character of two bytes in UTF-8, such as é, takes one in Latin-1, so the text may have
        // become shorter and is ended at its new length.
        converted[convertedLength] = 0;
        if (populater_->SetString(field, converted) < 0) {
          ReportError("Error setting field %s to %s\n", FieldName(field), converted);
        } else if (trace_ != 0) {
          Report(kJsonReportInformation, "Set field %s to %s\n", FieldName(field), converted);
        }
      }
    }
  }
  return BASE_TRACKING_JSON_PROCESSOR::OnString(text, length);
}

// Decodes into the scratch stream and hands the bytes over only after the whole text has been
// read, so a bad digit near the end leaves the field unchanged. Empty or blank text passes the
// loop and sets 0 bytes.
void JSON_MEM_DM_PROCESSOR::SetBlobFromHex(SCHEMA_FIELD* field, const char* text, size_t length) {
  // An upper bound, since blanks take characters but give no bytes: "0A  ff" has 6 characters,
  // reserves 3 bytes and yields 2. The field gets count, not this size.
  const size_t size = length / 2;
  if (scratch_ == nullptr || size >= static_cast<size_t>(INT32_MAX) ||
      scratch_->SetSize(static_cast<int64_t>(size)) < 0) {
    ReportError("Error allocating blob buf of size %lu\n", static_cast<unsigned long>(size));
    return;
  }
  char* bytes = scratch_->GetBuffer();
  uint32_t count = 0;
  size_t at = 0;
  for (;;) {
    while (at < length && IsHexBlank(text[at])) ++at;
    if (at >= length) break;
    if (at + 1 >= length) {
      ReportError("Orphaned Hex char\n");
      return;
    }
    // A pair must stand together: in "4 1" the second character is a blank, which is no digit. For
    // "2f" the halves are 2 and 15, giving 47.
    const int high = HexDigit(text[at]);
    const int low = HexDigit(text[at + 1]);
    if (high < 0 || low < 0) {
      ReportError("Invalid Hex Data %c%c\n", text[at], text[at + 1]);
      return;
    }
    // Every pair takes two characters of the text, so the bytes never pass length / 2.
    bytes[count++] = static_cast<char>((high << 4) | low);
    at += 2;
  }
  if (populater_->SetBlobData(field, bytes, count) < 0) {
    ReportError("Error setting blob field %s\n", FieldName(field));
  } else if (trace_ != 0) {
    Report(kJsonReportInformation, "Setting blob field %s\n", FieldName(field));
  }
}

int16_t JSON_MEM_DM_PROCESSOR::OnStartArray() {
  const uint32_t level = depth_;
  // Cleared before the checks, so that OnEndArray finds null for a skipped or refused array and
  // does no list-array work for it.
  arrays_[level] = nullptr;
  if (IsSkipped()) {
    ReportIgnored();
    return BASE_TRACKING_JSON_PROCESSOR::OnStartArray();
  }
  SCHEMA_FIELD* field = CurrentFieldAt(level);
  if (field == nullptr) {
    ReportError("Unexpected array start\n");
    IgnoreDeeper();
    return BASE_TRACKING_JSON_PROCESSOR::OnStartArray();
  }
  const uint16_t type = field->GetType();
  if (!IsRepeatingType(type)) {
    ReportError("%s - Field is not a repeater type, Unexpected array start\n", FieldName(field));
    // The skip starts one level deeper, where the elements lie.
    IgnoreDeeper();
    return BASE_TRACKING_JSON_PROCESSOR::OnStartArray();
  }
  if (trace_ != 0) {
    Report(kJsonReportInformation, "Starting array (field type = %hu, depth %hu) for field %s\n",
           type, static_cast<unsigned short>(level), FieldName(field));
  }
  // arrays_ keeps the repeating field itself, while fields_ at the same level holds the element
  // being filled. The element entry turns null when the array is full, and the end of the array
  // still has to find its owner.
  arrays_[level] = field;
  switch (type) {
    case kTypeArray:
      // No element 0 means there is no room at all. The skip is set at the array's own level, the
      // level that OnEndArray later passes to LeaveLevel to lift it.
      fields_[level] = static_cast<SCHEMA_ARRAY_FIELD*>(field)->Element(0);
      if (fields_[level] == nullptr) {
        SetSkipReason("Array is full");
        ignoreLevel_ = level;
      }
      break;
    case kTypeListArray: {
      SCHEMA_LIST_ARRAY_FIELD* listArray = static_cast<SCHEMA_LIST_ARRAY_FIELD*>(field);
      // The elements are set directly: an unsaved edit of the current row would be stored over
      // them by the next move.
      if (listArray->CurrentElement() != nullptr && listArray->CurrentElement()->IsModified() != 0)
        listArray->RevertRow();
      fields_[level] = listArray->Element(0);
      if (fields_[level] == nullptr) {
        SetSkipReason("ListArray is full");
        ignoreLevel_ = level;
      }
      break;
    }
    default:
      // The first object fills the row under the list's cursor; no row is appended first.
      fields_[level] = static_cast<SCHEMA_REPEATING_FIELD*>(field)->CurrentElement();
      break;
  }
  return BASE_TRACKING_JSON_PROCESSOR::OnStartArray();
}

// Moves the array's entry in fields_ from the finished element to the next one. It reads the
// finished element's index from the path, so the base class has to be called last. During a skip,
// or without an element, the fields stay as they are.
int16_t JSON_MEM_DM_PROCESSOR::NextArrayItem() {
  const uint32_t level = depth_ > 0 ? depth_ - 1 : 0;
  SCHEMA_FIELD* element = fields_[level];
  if (!IsSkipped() && element != nullptr && depth_ > 0) {
    if (trace_ != 0) {
      Report(kJsonReportInformation,
             "Done array element (field type = %hu, depth %hu) for field %s\n", element->GetType(),
             static_cast<unsigned short>(depth_), FieldName(element));
    }
    // The element's own parent decides how to move on. A parent that does not repeat, or a path
    // entry that is no array, means the stacks disagree with the document, and the rest is
    // skipped.
    SCHEMA_FIELD* parent = element->GetParent();
    if (parent == nullptr || !IsRepeatingType(parent->GetType())) {
      ReportError("%s - Unexpected state of fields when finishing an array elem\n",
                  FieldName(element));
      IgnoreFromHere();
    } else if (path_[level].kind != kArrayEntry) {
      ReportError("Expected parent as array\n");
      IgnoreFromHere();
    } else {
      // Both the number of elements finished and the index of the next one. In an array of 3,
      // finishing index 2 gives 3, so the array is full. Starting the skip reports nothing by
      // itself: the reason appears only if a fourth element follows, and exactly 3 elements pass
      // without a message.
      const uint32_t done = path_[level].value + 1;
      switch (parent->GetType()) {
        case kTypeArray: {
          SCHEMA_ARRAY_FIELD* array = static_cast<SCHEMA_ARRAY_FIELD*>(parent);
          if (done >= array->ElementCount()) {
            SetSkipReason("Array is full");
            fields_[level] = nullptr;
            ignoreLevel_ = level;
          } else {
            fields_[level] = array->Element(done);
          }
          break;
        }
        case kTypeListArray: {
          SCHEMA_LIST_ARRAY_FIELD* listArray = static_cast<SCHEMA_LIST_ARRAY_FIELD*>(parent);
          if (done >= listArray->ElementCount()) {
            SetSkipReason("ListArray is full");
            fields_[level] = nullptr;
            ignoreLevel_ = level;
          } else {
            // Elements are addressed by index, so the list-array's current row is not moved while
            // loading.
            fields_[level] = listArray->Element(done);
          }
          break;
        }
        default: {
          SCHEMA_BASE_LIST_FIELD* list = static_cast<SCHEMA_BASE_LIST_FIELD*>(parent);
          bool failed = false;
          // The finished row is saved before another is appended. A failed save is reported at
          // once, while a failed append only sets a reason, because it matters only if more
          // elements follow.
          if (list->SaveRow() < 0) {
            ReportError("%s - Failed to save item\n", FieldName(list));
            failed = true;
          } else if (list->AppendRow() < 0) {
            SetSkipReason("Unable to add item to list, most likely out of room");
            failed = true;
          }
          if (failed) {
            // The entry still points at the old row, and the skip is what keeps further elements
            // from being written into it.
            ignoreLevel_ = level;
          } else {
            fields_[level] = list->CurrentElement();
          }
          break;
        }
      }
    }
  }
  return BASE_TRACKING_JSON_PROCESSOR::NextArrayItem();
}

// Has to run after the last element is set. The count is marked stale before Count is asked, or
// the old number would decide whether there is a first row to go to.
void JSON_MEM_DM_PROCESSOR::ListArrayLoaded(SCHEMA_FIELD* field) {
  SCHEMA_LIST_ARRAY_FIELD* listArray = static_cast<SCHEMA_LIST_ARRAY_FIELD*>(field);
  // The quiet setters report nothing to the list-array, which would go on counting the rows it
  // had before and leave the loaded ones out of every walk: the rows are counted again.
  listArray->Storage()->MarkCountStale();
  // The current-row field is loaded again from the elements just read.
  if (listArray->Count() > 0) listArray->First();
}

int16_t JSON_MEM_DM_PROCESSOR::OnEndArray() {
  const uint32_t level = depth_ > 0 ? depth_ - 1 : 0;
  fields_[level] = nullptr;
  // Taken out before the entry is cleared. It is also set when the array filled up part way, so a
  // list-array with too many elements in the document still has its rows counted again.
  SCHEMA_FIELD* array = arrays_[level];
  arrays_[level] = nullptr;
  if (array != nullptr && array->GetType() == kTypeListArray) ListArrayLoaded(array);
  // After the last element a list keeps the row begun for the next one, pending and unstored.
  LeaveLevel(level);
  return BASE_TRACKING_JSON_PROCESSOR::OnEndArray();
}
