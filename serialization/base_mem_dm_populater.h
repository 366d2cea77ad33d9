// BASE_MEM_DM_POPULATER: fills a field tree from the events of an XML front (element start,
// attribute, character data, element end), collecting each field's data and storing it at its end.
#pragma once

#include <cstdint>
#include <optional>

#include "datamodel/schema_field.h"
#include "foundation/bin_cache.h"
#include "foundation/message_handler.h"
#include "foundation/pool.h"
#include "foundation/temporary_file.h"

// Open field elements the stack can hold; an element that would be the 32nd is skipped.
inline constexpr uint16_t kPopulaterStackSize = 32;
// Characters (or bytes) of one value collected in memory; memo and blob values beyond it go
// through the spill file.
inline constexpr uint32_t kPopulaterValueSize = 20000;
// The private pool that holds the spill file's name object and nothing else.
inline constexpr int32_t kPopulaterSpillPoolSize = 46;

// Results of the events.
inline constexpr int16_t kPopulateDone = 0;
inline constexpr int16_t kPopulateIgnored = 1;
inline constexpr int16_t kPopulateFailed = -1;
inline constexpr int16_t kPopulateNoField = -2;

// Data modes: how the character data of the current field is collected.
inline constexpr int16_t kDataNone = -1;
inline constexpr int16_t kDataPlain = 0;
inline constexpr int16_t kDataMemo = 1;
inline constexpr int16_t kDataHex = 2;

// Made in a pool (new (pool) ...): the value buffer is taken from the populater's pool after it.
// When that pool drops the populater without its destructor (a stack release of an earlier
// object) the spill's pool goes with it, and the spill cache gives back its own window.
class BASE_MEM_DM_POPULATER : public NEW_VIA_POOL, private POOL_HEAP_OWNER {
 public:
  // The handler is not owned and must outlive the populater.
  explicit BASE_MEM_DM_POPULATER(MESSAGE_HANDLER* handler);
  // Closes the spill cache and deletes the spill file and its pool.
  ~BASE_MEM_DM_POPULATER() override;
  BASE_MEM_DM_POPULATER(const BASE_MEM_DM_POPULATER&) = delete;
  BASE_MEM_DM_POPULATER& operator=(const BASE_MEM_DM_POPULATER&) = delete;

  // The field an element of this name stands for, below the current field (the root at depth 0).
  virtual SCHEMA_FIELD* FindField(const char* name) = 0;
  // Not 0 when the element of a found field is to be skipped with all its content.
  virtual int16_t IsFieldSkipped(SCHEMA_FIELD* /*field*/) { return 0; }

  // Depth, skip counter and biu flag 0, no data, the spill cache closed.
  void Reset();

  // The events, each answering kPopulateDone, kPopulateIgnored (skipping), kPopulateNoField or
  // kPopulateFailed; every problem is reported to the handler before.
  int16_t StartField(const char* name);
  int16_t SetAttribute(const char* name, const char* value);
  int16_t AddCharacterData(const char* text, int32_t length);
  int16_t EndField();

  MESSAGE_HANDLER* Handler() const { return handler_; }
  SCHEMA_FIELD* RootField() const { return root_; }
  void SetRootField(SCHEMA_FIELD* root) { root_ = root; }
  // With it set, an element without data leaves its field unchanged instead of blanking it.
  int16_t KeepEmpty() const { return keepEmpty_; }
  void SetKeepEmpty(int16_t flag) { keepEmpty_ = flag; }
  // With it set, the root element may carry any name.
  int16_t RootNameOptional() const { return rootNameOptional_; }
  void SetRootNameOptional(int16_t flag) { rootNameOptional_ = flag; }
  uint16_t Depth() const { return depth_; }

 protected:
  // The top of the field stack; none at depth 0 or beyond the stack.
  SCHEMA_FIELD* CurrentField() const {
    return depth_ > 0 && depth_ <= kPopulaterStackSize ? stack_[depth_ - 1] : nullptr;
  }

  MESSAGE_HANDLER* handler_;
  SCHEMA_FIELD* root_ = nullptr;
  int16_t keepEmpty_ = 0;
  int16_t rootNameOptional_ = 1;

 private:
  // The spill's pool whole, the file's name object with it; the file stays on disk.
  void ReleaseHeap() override;
  // An element with all its content is passed over.
  int16_t SkipElement();
  void BeginFieldData(SCHEMA_FIELD* field);
  int16_t SetBiu(SCHEMA_FIELD* field, const char* value);
  int16_t AddData(const char* text, uint32_t length);
  int16_t AddPlainData(const char* text, uint32_t length);
  int16_t AddTextData(const char* text, uint32_t length);
  int16_t AddHexData(const char* text, uint32_t length);
  int16_t AddHexByte(uint8_t byte);
  int16_t FinishField(SCHEMA_FIELD* field);
  int16_t StoreFieldValue(SCHEMA_FIELD* field);
  // Writes what the buffer holds onto the spill file and empties the buffer.
  void SpillBuffer();
  void WriteSpill(const char* bytes, uint32_t length);
  // The buffer as the value of a memo or blob field.
  int16_t SetBlobData(SCHEMA_FIELD* field);
  // The rest of the buffer written, the spill cache closed, and the field loaded from the file.
  int16_t LoadFromSpill(SCHEMA_FIELD* field);
  void CloseSpill() { spill_.reset(); }
  bool HasData() const { return length_ > 0 || spill_.has_value() || pendingHex_ >= 0; }

  uint16_t depth_ = 0;
  SCHEMA_FIELD* stack_[kPopulaterStackSize] = {};
  uint16_t skip_ = 0;
  int16_t biuApplied_ = 0;
  int16_t mode_ = kDataNone;
  char* buffer_;
  uint32_t length_ = 0;
  POOL* spillPool_ = nullptr;
  TEMPORARY_FILE* spillFile_ = nullptr;
  // Memo text and blob bytes both reach the spill file unchanged, so that a value above the
  // buffer keeps its line ends exactly as one that fits in it.
  std::optional<BIN_CACHE> spill_;
  int16_t pendingHex_ = -1;
};
