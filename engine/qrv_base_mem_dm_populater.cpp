/*
 * Collects the text of one field at a time and stores it when its element ends. StartField
 * resolves the name and pushes the field, AddCharacterData gathers pieces in the mode
 * BeginFieldData chose from the field's type, and EndField hands the result to the field. One
 * buffer, one data mode and one spill serve the innermost element, so a child's start replaces
 * what its parent had. depth_ and skipCount_ must follow the start and end events exactly. Reset
 * comes before each record, because elements left open would shift the nesting of the next one.
 */
#include "engine/qrv_base_mem_dm_populater.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "datamodel/blob_fields.h"
#include "datamodel/schema_field_info.h"
#include "datamodel/schema_repeating_field.h"
#include "engine/engine_frame.h"
#include "engine/field_status_store.h"
#include "foundation/cache.h"
#include "foundation/file_layer.h"

namespace {

// The spill pool holds the spill file's object and one open cache with its window: three objects,
// each behind a header and padding to 8 bytes.
constexpr int32_t kSpillPoolSize =
    static_cast<int32_t>(3 * (kPoolObjectHeaderSize + 8) + sizeof(QRV_TEMPORARY_FILE) +
                         sizeof(BIN_CACHE) + kStandardWindow);

const char* NameOf(const SCHEMA_FIELD* field) { return field->GetFieldInfo()->Name(); }

// The biu code of an attribute value read as a decimal number (what follows the digits is
// ignored); -1 for anything that is no such number.
long long BiuCode(const char* value) {
  // strtoll leaves errno alone on success, so an old ERANGE would refuse a good value. "12x" gives
  // 12, while "x" leaves end at value and gives -1.
  errno = 0;
  char* end = nullptr;
  const long long code = std::strtoll(value, &end, 10);
  if (end == value || errno == ERANGE) return -1;
  return code;
}

int16_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<int16_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int16_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int16_t>(c - 'A' + 10);
  return -1;
}

bool IsHexBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Removes every carriage return from length bytes in place; answers the new length.
int32_t DropCarriageReturns(char* text, int32_t length) {
  // kept never runs ahead of i, so the copy overwrites only bytes already read: the four bytes a,
  // CR, LF, b become a, LF, b and the answer is 3.
  int32_t kept = 0;
  for (int32_t i = 0; i < length; ++i) {
    if (text[i] != '\r') text[kept++] = text[i];
  }
  return kept;
}

}  // namespace

QRV_BASE_MEM_DM_POPULATER::QRV_BASE_MEM_DM_POPULATER(MESSAGE_HANDLER* handler)
    : handler_(handler) {
  POOL* pool = PoolOf(this);
  // The extra byte takes the terminating zero behind a value that fills the buffer to its last
  // character.
  buffer_ = static_cast<char*>(pool->AllocObject(kValueBufferSize + 1));
  buffer_[0] = 0;
  compactTime_ = new (pool) REGEXP("[[:digit:]]{6}", false);
  longTime_ = new (pool) REGEXP("[[:digit:]]{2}:[[:digit:]]{2}:[[:digit:]]{2}", false);
  shortTime_ = new (pool) REGEXP("[[:digit:]]{2}:[[:digit:]]{2}", false);
}

QRV_BASE_MEM_DM_POPULATER::~QRV_BASE_MEM_DM_POPULATER() {
  LeavePool();
  // The cache goes before the file it has open, and both before the pool they lie in. What the
  // run's pool gave follows in the reverse of the order it was taken.
  CloseSpill();
  delete spillFile_;
  delete spillPool_;
  delete shortTime_;
  delete longTime_;
  delete compactTime_;
  ReleasePoolBlock(buffer_);
}

void QRV_BASE_MEM_DM_POPULATER::ReleaseHeap() {
  // The cache and the file object lie in this pool, so their pointers are only cleared afterwards;
  // deleting through them would touch freed memory.
  delete spillPool_;
  spillPool_ = nullptr;
  spillFile_ = nullptr;
  spill_ = nullptr;
}

void QRV_BASE_MEM_DM_POPULATER::Reset() {
  // The slots of stack_ keep their old pointers, which CurrentField does not read at depth 0. The
  // spill file's object is kept for the next long value.
  depth_ = 0;
  skipCount_ = 0;
  biuGiven_ = 0;
  dataLength_ = 0;
  dataMode_ = kNoData;
  truncated_ = false;
  hexFailed_ = false;
  digitPending_ = false;
  CloseSpill();
}

void QRV_BASE_MEM_DM_POPULATER::SkipElement() {
  // Both counters rise here and EndField lowers both. An ignored element with one child takes
  // skipCount_ through 1, 2, 1 and 0, and only then are names looked up again.
  ++depth_;
  ++skipCount_;
  dataMode_ = kNoData;
}

int16_t QRV_BASE_MEM_DM_POPULATER::StartField(const char* name) {
  if (skipCount_ > 0) {
    SkipElement();
    return 1;
  }
  SCHEMA_FIELD* child = FindChild(name);
  if (child == nullptr) {
    ++depth_;
    dataMode_ = kNoData;
    // The content is ignored from here on, so an unknown element gives one complaint however much
    // it holds.
    skipCount_ = 1;
    handler_->Error("%s;Unknown tag name (%s)", name, name);
    return -1;
  }
  if (IsFieldSkipped(child) != 0) {
    SkipElement();
    return 1;
  }
  BeginFieldData(child);
  // Slot 0 stays unused. At depth 30 the field takes slot 31, the last one; at depth 31 the
  // element is ignored instead, and SkipElement also undoes the data mode just chosen.
  if (depth_ < kDeepestLevel) {
    stack_[++depth_] = child;
    return 0;
  }
  SkipElement();
  handler_->Error("%s;Maximum field nesting depth exceeded", name);
  return -1;
}

void QRV_BASE_MEM_DM_POPULATER::BeginFieldData(SCHEMA_FIELD* field) {
  biuGiven_ = 0;
  dataLength_ = 0;
  truncated_ = false;
  hexFailed_ = false;
  digitPending_ = false;
  const uint16_t type = field->GetType();
  if (!IsScalarType(type)) {
    dataMode_ = kNoData;
  } else if (type == kTypeMemo || type == kTypeBlob) {
    // HasData counts an open spill as data, so one left from an earlier value would pass for this
    // field's.
    CloseSpill();
    dataMode_ = type == kTypeMemo ? kMemoData : kHexData;
  } else {
    dataMode_ = kPlainData;
  }
}

int16_t QRV_BASE_MEM_DM_POPULATER::SetAttribute(const char* name, const char* value) {
  if (skipCount_ > 0) return 1;
  SCHEMA_FIELD* field = CurrentField();
  if (field == nullptr) return -1;
  if (std::strcmp(name, "biu") == 0) return SetBiu(field, value);
  handler_->Error("%s;Unknown attribute (%s=%s)", NameOf(field), name, value);
  return -1;
}

int16_t QRV_BASE_MEM_DM_POPULATER::SetBiu(SCHEMA_FIELD* field, const char* value) {
  int16_t result = -1;
  switch (BiuCode(value)) {
    case kSpecialInappropriate:
      result = field->SetInappropriate();
      if (result < 0) handler_->Error("%s;Unable to set to Inappropriate", NameOf(field));
      break;
    case kSpecialUnknown:
      result = field->SetUnknown();
      if (result < 0) handler_->Error("%s;Unable to set to Unknown", NameOf(field));
      break;
    default:
      handler_->Warning("%s;Unknown value (%s) for biu ignored", NameOf(field), value);
      break;
  }
  // An unknown code keeps the initial -1, so it flags the field as failed just as a refused code
  // does, although its complaint is only a warning.
  if (result < 0) {
    SetFieldFlag(field, kFlagFailed, kFlagSet);
    return -1;
  }
  // Keeps FinishField from blanking an element without text, which would undo the state just set.
  biuGiven_ = 1;
  return 0;
}

void QRV_BASE_MEM_DM_POPULATER::AddCharacterData(const char* text, int32_t length) {
  if (skipCount_ > 0 || text == nullptr || length <= 0) return;
  switch (dataMode_) {
    case kPlainData:
      AddPlainData(text, length);
      break;
    case kMemoData:
      AddMemoData(text, length);
      break;
    case kHexData:
      AddHexData(text, length);
      break;
    default:
      // White space between child elements.
      break;
  }
}

void QRV_BASE_MEM_DM_POPULATER::AddPlainData(const char* text, int32_t length) {
  // With 19990 characters held, a piece of 25 gives its first 10 and one complaint. Later pieces
  // find no room, and truncated_ keeps them silent. The shortened value is still stored at the
  // element's end.
  const int32_t room = kValueBufferSize - dataLength_;
  const int32_t taken = length <= room ? length : room;
  std::memcpy(buffer_ + dataLength_, text, static_cast<size_t>(taken));
  dataLength_ += taken;
  if (taken < length && !truncated_) {
    truncated_ = true;
    handler_->Error("%s;Data truncated", NameOf(CurrentField()));
  }
}

void QRV_BASE_MEM_DM_POPULATER::AddMemoData(const char* text, int32_t length) {
  if (length <= kValueBufferSize - dataLength_) {
    std::memcpy(buffer_ + dataLength_, text, static_cast<size_t>(length));
    dataLength_ += length;
    return;
  }
  // A piece is not split: with 19990 characters held and 25 arriving, the 19990 go to the file and
  // the buffer starts again with the 25. Writing the buffer before anything newer keeps the text
  // in order.
  if (spill_ == nullptr) OpenSpill();
  WriteSpill(buffer_, dataLength_, true);
  if (length <= kValueBufferSize) {
    std::memcpy(buffer_, text, static_cast<size_t>(length));
    dataLength_ = length;
  } else {
    // A piece larger than the buffer itself (no reader sends one) goes straight to the file.
    WriteSpill(text, length, true);
    dataLength_ = 0;
  }
}

void QRV_BASE_MEM_DM_POPULATER::AddHexData(const char* text, int32_t length) {
  if (hexFailed_) return;
  for (int32_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (IsHexBlank(c)) continue;
    const int16_t digit = HexDigit(c);
    if (digit < 0) {
      FailHexData();
      return;
    }
    if (!digitPending_) {
      // The pair may be completed by the next piece: pieces are joined, not decoded alone.
      pendingDigit_ = static_cast<uint8_t>(digit);
      digitPending_ = true;
      continue;
    }
    digitPending_ = false;
    // The buffer is written out only when another byte needs room, so a value of exactly 20000
    // bytes stays in memory.
    if (dataLength_ >= kValueBufferSize) {
      if (spill_ == nullptr) OpenSpill();
      WriteSpill(buffer_, dataLength_, false);
      dataLength_ = 0;
    }
    // The first digit is the high half: 4 followed by a gives 4 * 16 + 10 = 74.
    buffer_[dataLength_++] = static_cast<char>(pendingDigit_ << 4 | digit);
  }
}

void QRV_BASE_MEM_DM_POPULATER::FailHexData() {
  // AddHexData returns at once while this is set, which keeps the complaint to one per field.
  hexFailed_ = true;
  digitPending_ = false;
  SCHEMA_FIELD* field = CurrentField();
  handler_->Error("%s;Unable to process data", NameOf(field));
  SetFieldFlag(field, kFlagFailed, kFlagSet);
}

int16_t QRV_BASE_MEM_DM_POPULATER::EndField(const char* /*name*/) {
  int16_t result = 0;
  if (skipCount_ == 0) {
    SCHEMA_FIELD* field = CurrentField();
    if (field != nullptr) {
      result = FinishField(field);
      if (result < 0) SetFieldFlag(field, kFlagFailed, kFlagSet);
      SCHEMA_FIELD* parent = field->GetParent();
      // A list row is saved when the element directly below the list closes, after that element's
      // own value was stored. This happens even if the value was refused, but not for an ignored
      // element.
      if (parent != nullptr &&
          (parent->GetType() == kTypeList || parent->GetType() == kTypeListArray) &&
          static_cast<SCHEMA_BASE_LIST_FIELD*>(parent)->SaveRow() < 0) {
        handler_->Error("Error: Error saving list data (list %s)\n", NameOf(parent));
      }
    }
  } else {
    --skipCount_;
    result = 1;
    dataLength_ = 0;
  }
  // An end event without an open element must not wrap the unsigned depth.
  if (depth_ > 0) --depth_;
  // Text that follows in the parent is ignored, and the parent's own end finds nothing to store.
  dataMode_ = kNoData;
  return result;
}

int16_t QRV_BASE_MEM_DM_POPULATER::FinishField(SCHEMA_FIELD* field) {
  // Fields that are not scalar end here; their content came through the elements inside them.
  if (dataMode_ == kNoData) return 0;
  // A digit left without its pair at the end of the value.
  if (dataMode_ == kHexData && digitPending_ && !hexFailed_) FailHexData();
  if (HasData() && field->IsModified() != 0) {
    // The element occurred before with data (the marks are cleared before each record).
    CloseSpill();
    handler_->Error("%s;invalid data", NameOf(field));
    return -1;
  }
  if (HasData()) return StoreFieldValue(field);
  CloseSpill();
  if (biuGiven_ == 0 && keepBlanks_ == 0) field->SetBlank();
  return 0;
}

int16_t QRV_BASE_MEM_DM_POPULATER::StoreFieldValue(SCHEMA_FIELD* field) {
  if (field->GetType() == kTypeTime) return StoreTimeValue(field);
  int16_t stored = -1;
  switch (dataMode_) {
    case kPlainData:
      buffer_[dataLength_] = 0;
      stored = field->SetText(buffer_);
      break;
    case kMemoData:
    case kHexData: {
      SCHEMA_BASE_BLOB_FIELD* blob = static_cast<SCHEMA_BASE_BLOB_FIELD*>(field);
      if (spill_ != nullptr) {
        // The last part of the value is still in the buffer, and the file has to be complete and
        // closed before the field loads it by path.
        WriteSpill(buffer_, dataLength_, dataMode_ == kMemoData);
        CloseSpill();
        stored = blob->LoadFromFile(spillFile_->Path());
      } else {
        // Carriage returns counted against the buffer while the memo was collected and are dropped
        // only now. Decoded bytes keep theirs, since the value 13 is data there.
        const int32_t length =
            dataMode_ == kMemoData ? DropCarriageReturns(buffer_, dataLength_) : dataLength_;
        buffer_[length] = 0;
        stored = blob->SetData(buffer_, static_cast<uint32_t>(length));
      }
      break;
    }
    default:
      handler_->Error("%s;Unhandled field type", NameOf(field));
      return -1;
  }
  if (stored < 0) {
    handler_->Error("%s;Invalid Value", NameOf(field));
    return -1;
  }
  return 0;
}

int16_t QRV_BASE_MEM_DM_POPULATER::StoreTimeValue(SCHEMA_FIELD* field) {
  buffer_[dataLength_] = 0;
  // Each form matches whole texts of one length only (hh:mm 5, hhmmss 6, hh:mm:ss 8): a value,
  // and every record holds many, is tried against the one form its length allows.
  // The other two forms only choose the complaint of a value that is refused, and are tried
  // then alone, on the text as it was read.
  const size_t length = std::strlen(buffer_);
  // Remembered in a flag, because the completed text is eight characters long and would no longer
  // match the short form.
  const bool shortForm = length == 5 && shortTime_->Match(buffer_);
  // hh:mm is five characters: the seconds always fit behind it.
  if (shortForm) std::strcat(buffer_, ":00");
  if (field->SetText(buffer_) < 0) {
    // 08:15 goes to the field as 08:15:00. If the field refuses 99:99, the complaint is a time out
    // of range, as the form is right; a refused abc is an invalid value.
    const bool timeForm = shortForm || (length == 6 && compactTime_->Match(buffer_)) ||
                          (length == 8 && longTime_->Match(buffer_));
    handler_->Error(timeForm ? "%s;Time out of range" : "%s;Invalid Value", NameOf(field));
    return -1;
  }
  return 0;
}

void QRV_BASE_MEM_DM_POPULATER::OpenSpill() {
  // Pool and file object are made once and kept, while each long value gets a new cache. The pool
  // is sized for one cache, so the previous one must be closed before this is called.
  if (spillPool_ == nullptr) {
    spillPool_ = new POOL(kSpillPoolSize);
    EnterPool();
    spillFile_ = new (spillPool_) QRV_TEMPORARY_FILE(TempPath);
  }
  // Emptied for each value; a file that cannot be written ends the process.
  spill_ = new (spillPool_)
      BIN_CACHE(spillFile_->Path(), kOpenWriteNew, kStandardWindow, spillPool_, kCacheStandardFlags);
}

void QRV_BASE_MEM_DM_POPULATER::WriteSpill(const char* bytes, int32_t length,
                                           bool dropCarriageReturns) {
  int32_t start = 0;
  // The loop runs one step past the end so that the last stretch is written too: the five bytes a,
  // b, CR, c, d go out as ab and then cd. Empty stretches between adjacent carriage returns are
  // left out.
  for (int32_t i = 0; i <= length; ++i) {
    if (i == length || (dropCarriageReturns && bytes[i] == '\r')) {
      if (i > start) spill_->Write(bytes + start, 1, static_cast<uint32_t>(i - start));
      start = i + 1;
    }
  }
}

void QRV_BASE_MEM_DM_POPULATER::CloseSpill() {
  delete spill_;
  // A null spill_ tells HasData, AddMemoData and AddHexData that no spill is open.
  spill_ = nullptr;
}
