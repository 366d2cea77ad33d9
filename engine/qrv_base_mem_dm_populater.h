// QRV_BASE_MEM_DM_POPULATER: fills the run's in-memory record from the element, attribute and
// character-data events of the XML record reader, and turns what does not fit into complaints.
#pragma once

#include <cstdint>

#include "datamodel/schema_field.h"
#include "engine/qrv_temporary_file.h"
#include "foundation/bin_cache.h"
#include "foundation/message_handler.h"
#include "foundation/pool.h"
#include "foundation/regexp.h"

// Complaints go to the handler as "field name;complaint" through Error (the biu value complaint
// through Warning); the run's complaint handler turns them into record messages. A field whose
// value cannot be set is flagged "failed" in the field-status store. A populater that lies in a
// pool gives the spill's pool back when that pool drops it without its destructor (a run left
// open at the library's unload).
class QRV_BASE_MEM_DM_POPULATER : public NEW_VIA_POOL, private POOL_HEAP_OWNER {
 public:
  // Field stack slots; levels 1 to kDeepestLevel are used, the record element being level 1.
  static constexpr uint32_t kStackSlots = 32;
  static constexpr uint32_t kDeepestLevel = 31;
  // Data collected for one field in memory; memo and blob values beyond it spill to a file.
  static constexpr int32_t kValueBufferSize = 20000;

  // Data modes of the current field.
  static constexpr int16_t kNoData = -1;
  static constexpr int16_t kPlainData = 0;
  static constexpr int16_t kMemoData = 1;
  static constexpr int16_t kHexData = 2;

  // Made in the run's pool; the value buffer and the time patterns are taken from it after the
  // object. The handler is not owned.
  explicit QRV_BASE_MEM_DM_POPULATER(MESSAGE_HANDLER* handler);
  ~QRV_BASE_MEM_DM_POPULATER() override;
  QRV_BASE_MEM_DM_POPULATER(const QRV_BASE_MEM_DM_POPULATER&) = delete;
  QRV_BASE_MEM_DM_POPULATER& operator=(const QRV_BASE_MEM_DM_POPULATER&) = delete;

  // The field an element of that name stands for below the current field, or null.
  virtual SCHEMA_FIELD* FindChild(const char* name) = 0;
  // Nonzero: the element of the field is ignored with all its content.
  virtual int16_t IsFieldSkipped(SCHEMA_FIELD* /*field*/) { return 0; }

  void SetRoot(SCHEMA_FIELD* root) { root_ = root; }
  SCHEMA_FIELD* Root() const { return root_; }
  // 1: an element without data and without biu leaves its field untouched; 0: blanks it.
  void SetKeepBlanks(uint16_t keepBlanks) { keepBlanks_ = keepBlanks; }

  // 0 pushed, 1 ignored, -1 complaint.
  int16_t StartField(const char* name);
  // For each attribute of the element just started: the biu result (0 set, -1 refused), 1 while
  // ignoring, -1 for another attribute or without a current field.
  int16_t SetAttribute(const char* name, const char* value);
  // A piece of character data, not zero-terminated; ignored while ignoring an element.
  void AddCharacterData(const char* text, int32_t length);
  // Negative when the value could not be stored, else 0 (1 for an ignored element).
  int16_t EndField(const char* name);
  // At the start of every record: nothing open, no data, no spill.
  void Reset();

 protected:
  // The field of the innermost open element; null at depth 0 and while nested too deep.
  SCHEMA_FIELD* CurrentField() const {
    return depth_ >= 1 && depth_ <= kDeepestLevel ? stack_[depth_] : nullptr;
  }
  uint32_t Depth() const { return depth_; }
  MESSAGE_HANDLER* Handler() const { return handler_; }

 private:
  // Ignores the element just started and everything in it.
  void SkipElement();
  void BeginFieldData(SCHEMA_FIELD* field);
  int16_t SetBiu(SCHEMA_FIELD* field, const char* value);
  void AddPlainData(const char* text, int32_t length);
  void AddMemoData(const char* text, int32_t length);
  void AddHexData(const char* text, int32_t length);
  // The hexadecimal data of the current field cannot be decoded: one complaint, the field
  // flagged, the rest of its data dropped.
  void FailHexData();
  int16_t FinishField(SCHEMA_FIELD* field);
  int16_t StoreFieldValue(SCHEMA_FIELD* field);
  int16_t StoreTimeValue(SCHEMA_FIELD* field);
  // Memo and blob values beyond the buffer: the spill file is made at the first need and reused;
  // it is written as bytes, carriage returns of memo text dropped as they are below the limit.
  void OpenSpill();
  void WriteSpill(const char* bytes, int32_t length, bool dropCarriageReturns);
  void CloseSpill();
  // The spill's pool whole, its cache and file object with it; the file stays on disk.
  void ReleaseHeap() override;
  bool HasData() const { return dataLength_ > 0 || spill_ != nullptr; }

  MESSAGE_HANDLER* handler_;
  SCHEMA_FIELD* root_ = nullptr;
  uint16_t keepBlanks_ = 0;
  // Kept in 32 bits, so that no depth of nesting inside an ignored element can wrap them.
  uint32_t depth_ = 0;
  SCHEMA_FIELD* stack_[kStackSlots] = {};
  int32_t skipCount_ = 0;
  int16_t biuGiven_ = 0;
  int16_t dataMode_ = kNoData;
  char* buffer_;
  int32_t dataLength_ = 0;
  // Once per field: plain data cut at the buffer's end, hexadecimal data that failed, and a
  // digit waiting for its pair, which may arrive in the next piece.
  bool truncated_ = false;
  bool hexFailed_ = false;
  bool digitPending_ = false;
  uint8_t pendingDigit_ = 0;
  // The spill file and its cache live in a pool of their own, so that a spill opened and closed
  // in the middle of a record never takes from the run's pool.
  POOL* spillPool_ = nullptr;
  QRV_TEMPORARY_FILE* spillFile_ = nullptr;
  BIN_CACHE* spill_ = nullptr;
  // The time forms hhmmss, hh:mm:ss and hh:mm.
  REGEXP* compactTime_;
  REGEXP* longTime_;
  REGEXP* shortTime_;
};
