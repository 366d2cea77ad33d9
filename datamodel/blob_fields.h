// Memo (type 13) and blob (type 14) fields: SCHEMA_BASE_BLOB_FIELD keeps the value and its value
// state in a byte storage of its own; SCHEMA_MEMO_FIELD adds the line-length and line-count checks.
#pragma once

#include <cstdint>

#include "datamodel/blob_data.h"
#include "datamodel/schema_field.h"

// Copies of values up to this size go through one stack buffer; larger ones through a
// temporary file, so that no second large block is needed at the same time.
inline constexpr uint32_t kBlobCopyBufferSize = 20000;

class SCHEMA_BASE_BLOB_FIELD : public SCHEMA_FIELD {
 public:
  // The state byte carries only the modified mark; the value state lives in the storage.
  explicit SCHEMA_BASE_BLOB_FIELD(SCHEMA_FIELD* parent) : SCHEMA_FIELD(parent, 0) {}
  // The storage goes first (its deleting destructor), then the field's own parts.
  ~SCHEMA_BASE_BLOB_FIELD() override;

  // The value is never given out as text: only the kind name ("BLOB" or "MEMO").
  BASE_BUFFER& GetText(BASE_BUFFER& buffer) override;
  STANDARD_READ_BUFFER GetTextBuffer() override;
  // The text's bytes without the terminating zero; an empty text blanks the value.
  int16_t SetText(const char* text) override;
  int16_t SetTextFromBuffer(const BASE_READ_BUFFER& buffer) override;
  // Straight to the storage: no size or line checks but the storage's maximum, no modified mark.
  int16_t SetTextNoNotify(const char* text) override;
  // All checks, no modified mark.
  int16_t SetTextQuiet(const char* text) override;
  int32_t GetLong() override { return 0; }
  int16_t SetLong(int32_t) override { return -1; }
  double GetDouble() override { return 0.0; }
  int16_t SetDouble(double) override { return -1; }
  uint16_t GetBool() override { return 0; }
  int16_t SetBool(uint16_t) override { return -1; }
  double GetDateTime() override { return 0.0; }
  int16_t SetDateTime(double) override { return -1; }
  int16_t Assign(SCHEMA_FIELD* source) override { return CopyValue(source, true); }
  int16_t CopyFrom(SCHEMA_FIELD* source) override { return CopyValue(source, false); }
  int16_t IsValued() override { return storage_->GetValueState() == kStateValued; }
  int16_t IsBlank() override { return storage_->GetValueState() == kStateBlank; }
  int16_t SetBlank() override;
  void Reset() override;
  void SetBlankQuiet() override { storage_->Clear(); }
  int16_t IsInappropriate() override { return storage_->GetValueState() == kStateInappropriate; }
  // The special states are taken whatever the descriptor's BIU flag says.
  int16_t SetInappropriate() override { return SetSpecialState(kStateInappropriate); }
  int16_t IsUnknown() override { return storage_->GetValueState() == kStateUnknown; }
  int16_t SetUnknown() override { return SetSpecialState(kStateUnknown); }
  int16_t IsModified() override { return ModifiedMark(); }
  void SetModified(uint16_t flag) override { SetModifiedMark(flag); }
  void ChildModified(SCHEMA_FIELD* child, uint16_t flag) override {
    ChildModifiedMark(child, flag);
  }

  virtual int16_t SaveToFile(const char* fileName);
  // CheckFile first; a loaded file marks the field modified.
  virtual int16_t LoadFromFile(const char* fileName);
  virtual int16_t GetData(void* buffer, uint32_t bufferSize);
  // CheckSize first; stored bytes mark the field modified.
  virtual int16_t SetData(const void* data, uint32_t length);
  virtual const char* GetKindName() const = 0;
  // 0 when the file may be loaded: it exists, is readable and is within the maximum size.
  virtual int16_t CheckFile(const char* fileName);
  // 0 when the bytes may be stored: within the maximum size.
  virtual int16_t CheckSize(const void* data, uint32_t length);

  BLOB_DATA_INTERFACE* Storage() const { return storage_; }

 protected:
  // Called by the concrete constructors once their descriptor is kept, since the factory reads
  // the maximum size through GetFieldInfo.
  void CreateStorage(BLOB_DATA_INTERFACE_FACTORY* factory);
  // The maximum size of the descriptor (memo descriptors derive from the blob descriptor).
  uint32_t MaxSize() const;

 private:
  int16_t SetSpecialState(uint8_t state);
  // Assign (notify) and CopyFrom (no checks beyond the storage's, no modified mark).
  int16_t CopyValue(SCHEMA_FIELD* source, bool notify);
  int16_t CopyThroughBuffer(SCHEMA_BASE_BLOB_FIELD* source, bool notify);
  int16_t CopyThroughFile(SCHEMA_BASE_BLOB_FIELD* source, bool notify);

  BLOB_DATA_INTERFACE* storage_ = nullptr;
};

class SCHEMA_BLOB_FIELD : public SCHEMA_BASE_BLOB_FIELD {
 public:
  SCHEMA_BLOB_FIELD(const SCHEMA_BLOB_FIELD_INFO* info, BLOB_DATA_INTERFACE_FACTORY* factory,
                    SCHEMA_FIELD* parent);

  const SCHEMA_FIELD_INFO* GetFieldInfo() const override { return info_; }
  const char* GetKindName() const override { return "BLOB"; }

 private:
  const SCHEMA_BLOB_FIELD_INFO* info_;
};

class SCHEMA_MEMO_FIELD : public SCHEMA_BASE_BLOB_FIELD {
 public:
  SCHEMA_MEMO_FIELD(const SCHEMA_MEMO_FIELD_INFO* info, BLOB_DATA_INTERFACE_FACTORY* factory,
                    SCHEMA_FIELD* parent);

  const SCHEMA_FIELD_INFO* GetFieldInfo() const override { return info_; }
  const char* GetKindName() const override { return "MEMO"; }
  // The blob rules, then the line limits where the descriptor sets any.
  int16_t CheckFile(const char* fileName) override;
  int16_t CheckSize(const void* data, uint32_t length) override;

  // The line limits on a file read as text (carriage returns and end-of-file marks dropped) and
  // on bytes in memory (carriage returns skipped). A line is everything up to a line feed, of
  // any length.
  int16_t CheckFileLines(const char* fileName) const;
  int16_t CheckTextLines(const void* data, uint32_t length) const;

 private:
  bool HasLineLimits() const { return info_->maxLineLength > 0 || info_->maxLines > 0; }

  const SCHEMA_MEMO_FIELD_INFO* info_;
};
