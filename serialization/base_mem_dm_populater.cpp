// BASE_MEM_DM_POPULATER: the field stack, the skip counter, the collection of plain, memo and
// hexadecimal data with the spill file, and the storing of each value at the end of its element.
#include "serialization/base_mem_dm_populater.h"

#include <cstring>

#include "datamodel/blob_fields.h"
#include "datamodel/field_conversions.h"
#include "datamodel/schema_field_info.h"
#include "datamodel/schema_repeating_field.h"
#include "foundation/cache.h"
#include "foundation/file_layer.h"

namespace {

// Turns the value in pendingHex_ back into a digit, so that AddData can pair it with the next
// character.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// 0 to 15 for a hexadecimal digit in either case, -1 for anything else.
int16_t HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<int16_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<int16_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<int16_t>(c - 'a' + 10);
  return -1;
}

// Separators are accepted between pairs only: "41 42" gives two bytes, while "4 1" fails at the
// space.
bool IsHexSeparator(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

const char* NameOf(SCHEMA_FIELD* field) { return field->GetFieldInfo()->Name(); }

bool IsListKind(SCHEMA_FIELD* field) {
  const uint16_t type = field->GetType();
  return type == kTypeList || type == kTypeListArray;
}

}  // namespace

BASE_MEM_DM_POPULATER::BASE_MEM_DM_POPULATER(MESSAGE_HANDLER* handler)
    : handler_(handler),
      buffer_(static_cast<char*>(PoolOf(this)->Alloc(kPopulaterValueSize + 1))) {
  buffer_[0] = 0;
}

BASE_MEM_DM_POPULATER::~BASE_MEM_DM_POPULATER() {
  LeavePool();
  // The cache is closed before its file is deleted, and the file object goes before the pool it
  // was made in.
  CloseSpill();
  delete spillFile_;
  delete spillPool_;
}

void BASE_MEM_DM_POPULATER::ReleaseHeap() {
  delete spillPool_;
  spillPool_ = nullptr;
  spillFile_ = nullptr;
}

// The spill file object is kept for reuse, as are the root and the two option flags. Old stack
// entries need no clearing because CurrentField goes by depth_.
void BASE_MEM_DM_POPULATER::Reset() {
  depth_ = 0;
  skip_ = 0;
  biuApplied_ = 0;
  length_ = 0;
  mode_ = kDataNone;
  pendingHex_ = -1;
  CloseSpill();
}

// Both counters rise here and fall together in EndField. A skipped element with one child takes
// skip_ to 1, 2, 1 and 0, and the next sibling is read normally again.
int16_t BASE_MEM_DM_POPULATER::SkipElement() {
  ++depth_;
  ++skip_;
  mode_ = kDataNone;
  return kPopulateIgnored;
}

int16_t BASE_MEM_DM_POPULATER::StartField(const char* name) {
  if (skip_ > 0) return SkipElement();
  SCHEMA_FIELD* field = FindField(name);
  // Only the unknown element itself answers kPopulateNoField; its descendants find skip_ set and
  // answer kPopulateIgnored.
  if (field == nullptr) {
    ++depth_;
    skip_ = 1;
    mode_ = kDataNone;
    return kPopulateNoField;
  }
  if (IsFieldSkipped(field) != 0) return SkipElement();
  BeginFieldData(field);
  // With 30 fields open the next one takes slot 30; with 31 open, depth_ + 1 is 32 and the element
  // is refused. SkipElement also undoes the data mode just set by BeginFieldData.
  if (depth_ + 1 >= kPopulaterStackSize) {
    SkipElement();
    handler_->Error("Error: Maximum field nesting depth exceeded (field = %s)\n", name);
    return kPopulateFailed;
  }
  stack_[depth_++] = field;
  return kPopulateDone;
}

void BASE_MEM_DM_POPULATER::BeginFieldData(SCHEMA_FIELD* field) {
  biuApplied_ = 0;
  length_ = 0;
  pendingHex_ = -1;
  const uint16_t type = field->GetType();
  if (type == kTypeMemo || type == kTypeBlob) {
    CloseSpill();
    mode_ = type == kTypeMemo ? kDataMemo : kDataHex;
  } else {
    mode_ = IsScalarType(type) ? kDataPlain : kDataNone;
  }
}

int16_t BASE_MEM_DM_POPULATER::SetAttribute(const char* name, const char* value) {
  // skip_ is tested before CurrentField is asked, because skipped elements raise depth_ without
  // putting a field on the stack.
  if (skip_ > 0) return kPopulateIgnored;
  SCHEMA_FIELD* field = CurrentField();
  if (field == nullptr) return kPopulateFailed;
  if (std::strcmp(name, "biu") == 0) return SetBiu(field, value);
  handler_->Warning("Warning: Unknown attribute (%s=%s) - ignored\n", name, value);
  return kPopulateFailed;
}

int16_t BASE_MEM_DM_POPULATER::SetBiu(SCHEMA_FIELD* field, const char* value) {
  switch (ReadLongLikeAtol(value)) {
    case kSpecialInappropriate:
      if (field->SetInappropriate() < 0) {
        handler_->Error("Error: Unable to set %s to Inappropriate\n", NameOf(field));
        return kPopulateFailed;
      }
      break;
    case kSpecialUnknown:
      if (field->SetUnknown() < 0) {
        handler_->Error("Error: Unable to set %s to Unknown\n", NameOf(field));
        return kPopulateFailed;
      }
      break;
    default:
      handler_->Warning("Warning: Unknown value (%s) for biu ignored\n", value);
      return kPopulateFailed;
  }
  // Keeps FinishField from blanking the field when the element has no data, which would undo the
  // state just set. Character data in the same element is still stored.
  biuApplied_ = 1;
  return kPopulateDone;
}

int16_t BASE_MEM_DM_POPULATER::AddCharacterData(const char* text, int32_t length) {
  // Dropping empty chunks here lets AddData read text[0] without a test of its own.
  if (skip_ > 0 || length <= 0) return kPopulateDone;
  if (AddData(text, static_cast<uint32_t>(length)) >= 0) return kPopulateDone;
  SCHEMA_FIELD* field = CurrentField();
  handler_->Error("Error: Unable to process data (field = %s)\n",
                  field != nullptr ? NameOf(field) : "");
  return kPopulateFailed;
}

int16_t BASE_MEM_DM_POPULATER::AddData(const char* text, uint32_t length) {
  switch (mode_) {
    case kDataPlain:
      return AddPlainData(text, length);
    case kDataMemo:
      return AddTextData(text, length);
    case kDataHex:
      // A chunk may end between the two digits of a byte. After "4", the chunk "1F2" first gives
      // the pair "41", and then "F2" is read as usual.
      if (pendingHex_ >= 0) {
        const char pair[2] = {kHexDigits[pendingHex_], text[0]};
        pendingHex_ = -1;
        if (AddHexData(pair, 2) < 0) return -1;
        ++text;
        --length;
      }
      return AddHexData(text, length);
    default:
      // Text directly inside a container, such as the line breaks between its children, is
      // accepted and dropped.
      return 0;
  }
}

int16_t BASE_MEM_DM_POPULATER::AddPlainData(const char* text, uint32_t length) {
  // length_ never exceeds kPopulaterValueSize, so this cannot wrap. With 19990 characters held and
  // 15 arriving, room is 10: 10 are kept and 5 are lost.
  const uint32_t room = kPopulaterValueSize - length_;
  const uint32_t taken = length <= room ? length : room;
  std::memcpy(buffer_ + length_, text, taken);
  length_ += taken;
  if (taken < length) {
    SCHEMA_FIELD* field = CurrentField();
    // Reported as an error although its text says warning: a cut value fails the load.
    handler_->Error("Warning: Data truncated (field = %s)\n",
                    field != nullptr ? NameOf(field) : "");
  }
  return 0;
}

int16_t BASE_MEM_DM_POPULATER::AddTextData(const char* text, uint32_t length) {
  if (length <= kPopulaterValueSize - length_) {
    std::memcpy(buffer_ + length_, text, length);
    length_ += length;
    return 0;
  }
  // Bytes collected earlier must reach the file first to keep the order. With 15000 held and 6000
  // arriving, the 15000 are written and the 6000 wait in the buffer; a chunk of 25000 goes
  // directly to the file. The call is needed even for an empty buffer, since it opens the spill.
  SpillBuffer();
  if (length > kPopulaterValueSize) {
    WriteSpill(text, length);
  } else {
    std::memcpy(buffer_, text, length);
    length_ = length;
  }
  return 0;
}

int16_t BASE_MEM_DM_POPULATER::AddHexData(const char* text, uint32_t length) {
  uint32_t i = 0;
  while (i < length) {
    if (IsHexSeparator(text[i])) {
      ++i;
      continue;
    }
    const int16_t high = HexDigitValue(text[i]);
    if (high < 0) {
      handler_->Error("Error: Invalid hex char %c\n", text[i]);
      return -1;
    }
    // The second digit lies beyond this chunk, so the first waits for the next call or for the end
    // of the element.
    if (i + 1 == length) {
      pendingHex_ = high;
      return 0;
    }
    const int16_t low = HexDigitValue(text[i + 1]);
    if (low < 0) {
      handler_->Error("Error: Invalid hex char %c\n", text[i + 1]);
      return -1;
    }
    if (AddHexByte(static_cast<uint8_t>(high * 16 + low)) < 0) return -1;
    i += 2;
  }
  return 0;
}

int16_t BASE_MEM_DM_POPULATER::AddHexByte(uint8_t byte) {
  buffer_[length_++] = static_cast<char>(byte);
  // Spilling as soon as the buffer is full guarantees room for the next byte. A blob of exactly
  // 20000 bytes therefore goes through the file, while a memo of that length stays in memory.
  if (length_ == kPopulaterValueSize) SpillBuffer();
  return 0;
}

void BASE_MEM_DM_POPULATER::SpillBuffer() {
  if (!spill_.has_value()) {
    if (spillFile_ == nullptr) {
      spillPool_ = new POOL(kPopulaterSpillPoolSize);
      // From here on the populater owns memory outside its own pool, so it registers for
      // ReleaseHeap in case that pool drops it without running the destructor.
      EnterPool();
      spillFile_ = new (spillPool_) TEMPORARY_FILE();
    }
    // Mode 2 empties the file that an earlier value of the load left.
    spill_.emplace(spillFile_->Name(), kOpenWriteNew, kStandardWindow, nullptr,
                   kCacheStandardFlags);
  }
  WriteSpill(buffer_, length_);
  length_ = 0;
}

void BASE_MEM_DM_POPULATER::WriteSpill(const char* bytes, uint32_t length) {
  if (length > 0) spill_->Write(bytes, 1, length);
}

int16_t BASE_MEM_DM_POPULATER::EndField() {
  int16_t result = kPopulateIgnored;
  SCHEMA_FIELD* field = CurrentField();
  if (skip_ == 0 && field != nullptr) {
    // The value is stored before SaveRow, so that a row ending here is saved with its data.
    result = FinishField(field);
    SCHEMA_FIELD* parent = field->GetParent();
    if (parent != nullptr && IsListKind(parent) &&
        static_cast<SCHEMA_BASE_LIST_FIELD*>(parent)->SaveRow() < 0) {
      handler_->Error("Error: Error saving list data (list %s)\n", NameOf(parent));
      result = kPopulateFailed;
    }
  }
  if (skip_ > 0) {
    --skip_;
    result = kPopulateIgnored;
  }
  length_ = 0;
  // An end without a start leaves the depth at 0 instead of wrapping to 65535.
  if (depth_ > 0) --depth_;
  // Text that follows a child inside its parent is thus ignored until another field starts.
  mode_ = kDataNone;
  return result;
}

int16_t BASE_MEM_DM_POPULATER::FinishField(SCHEMA_FIELD* field) {
  if (mode_ == kDataNone) return kPopulateDone;
  if (HasData()) return StoreFieldValue(field);
  if (biuApplied_ == 0 && keepEmpty_ == 0) field->SetBlank();
  return kPopulateDone;
}

int16_t BASE_MEM_DM_POPULATER::StoreFieldValue(SCHEMA_FIELD* field) {
  switch (mode_) {
    case kDataPlain:
      buffer_[length_] = 0;
      if (field->SetText(buffer_) < 0) {
        handler_->Error("Error: Setting field (%s) failed\n", NameOf(field));
        return kPopulateFailed;
      }
      return kPopulateDone;
    case kDataMemo: {
      const int16_t stored = spill_.has_value() ? LoadFromSpill(field) : SetBlobData(field);
      if (stored < 0) {
        handler_->Error("Error: Setting memo field (%s) failed\n", NameOf(field));
        return kPopulateFailed;
      }
      return kPopulateDone;
    }
    case kDataHex: {
      // An odd number of digits refuses the whole value: "414" would give the byte 41 and a
      // left-over 4, and nothing is stored in the field.
      if (pendingHex_ >= 0) {
        pendingHex_ = -1;
        CloseSpill();
        handler_->Error("Error: Orphaned Hex char\n");
        return kPopulateFailed;
      }
      const int16_t stored = spill_.has_value() ? LoadFromSpill(field) : SetBlobData(field);
      if (stored < 0) {
        handler_->Error("Error: Setting blob field (%s) failed\n", NameOf(field));
        return kPopulateFailed;
      }
      return kPopulateDone;
    }
    default:
      handler_->Error("Error: Setting field (%s) failed - unhandled field type\n", NameOf(field));
      return kPopulateFailed;
  }
}

int16_t BASE_MEM_DM_POPULATER::SetBlobData(SCHEMA_FIELD* field) {
  return static_cast<SCHEMA_BASE_BLOB_FIELD*>(field)->SetData(buffer_, length_);
}

int16_t BASE_MEM_DM_POPULATER::LoadFromSpill(SCHEMA_FIELD* field) {
  // Once a value has spilled, the buffer holds only its tail, possibly nothing, which has to
  // follow the bytes already in the file.
  WriteSpill(buffer_, length_);
  length_ = 0;
  // WriteSpill reports no errors itself, so they are collected here, before closing destroys the
  // cache that knows of them. The file is then no longer held open when LoadFromFile reads it by
  // name.
  const bool written = !spill_->Failed();
  CloseSpill();
  if (!written) return -1;
  return static_cast<SCHEMA_BASE_BLOB_FIELD*>(field)->LoadFromFile(spillFile_->Name());
}
