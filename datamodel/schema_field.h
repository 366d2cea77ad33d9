// SCHEMA_FIELD: the one interface of every field value of a record, with the scalar base
// BASIC_SCHEMA_FIELD (value states, modified mark) and the value-less base of the containers.
#pragma once

#include <cstdint>

#include "datamodel/schema_field_info.h"
#include "foundation/pool.h"
#include "foundation/text_buffer.h"

// The state byte: bits 0-1 the value state of a scalar, bit 7 the modified mark of every kind of
// field; bits 2-6 stay 0.
inline constexpr uint8_t kStateValued = 0;
inline constexpr uint8_t kStateBlank = 1;
inline constexpr uint8_t kStateInappropriate = 2;
inline constexpr uint8_t kStateUnknown = 3;
inline constexpr uint8_t kValueStateMask = 3;
inline constexpr uint8_t kModifiedMark = 0x80;

// The kinds of SetSpecialQuiet: the biu codes of the record formats.
inline constexpr uint16_t kSpecialInappropriate = 1;
inline constexpr uint16_t kSpecialUnknown = 2;
inline constexpr uint16_t kSpecialBlank = 3;

// Fields are made in their record's pool (new (pool) ...); the parent does not own its child
// through this reference, the container that made it does.
class SCHEMA_FIELD : public NEW_VIA_POOL {
 public:
  explicit SCHEMA_FIELD(SCHEMA_FIELD* parent, uint8_t state = 0) : parent_(parent), state_(state) {}
  virtual ~SCHEMA_FIELD() = default;
  SCHEMA_FIELD(const SCHEMA_FIELD&) = delete;
  SCHEMA_FIELD& operator=(const SCHEMA_FIELD&) = delete;

  // Results are 16-bit statuses, 0 for success and -1 (or the negative result of a character
  // check) for a refusal that leaves the value, the state and the modified mark as they were.
  virtual BASE_BUFFER& GetText(BASE_BUFFER& buffer) = 0;
  virtual STANDARD_READ_BUFFER GetTextBuffer() = 0;
  virtual int16_t SetText(const char* text) = 0;
  virtual int16_t SetTextFromBuffer(const BASE_READ_BUFFER& buffer) = 0;
  // Stores with fewer checks, the state byte becoming exactly valued and modified, no report.
  virtual int16_t SetTextNoNotify(const char* text) { return SetText(text); }
  // All checks of SetText; the modified mark stays as it was and nothing is reported.
  virtual int16_t SetTextQuiet(const char* text) = 0;
  virtual int32_t GetLong() = 0;
  virtual int16_t SetLong(int32_t value) = 0;
  virtual double GetDouble() = 0;
  virtual int16_t SetDouble(double value) = 0;
  virtual uint16_t GetBool() = 0;
  virtual int16_t SetBool(uint16_t value) = 0;
  virtual double GetDateTime() = 0;
  virtual int16_t SetDateTime(double value) = 0;
  // A converting copy of the source's state and value.
  virtual int16_t Assign(SCHEMA_FIELD* source);
  // A raw copy from a field of the same class, without checks or reports.
  virtual int16_t CopyFrom(SCHEMA_FIELD* source) { return Assign(source); }
  virtual int16_t IsValued() { return 1; }
  virtual int16_t IsBlank() { return 0; }
  virtual int16_t SetBlank() = 0;
  // Blank and not modified, without a report.
  virtual void Reset() = 0;
  virtual void SetBlankQuiet() = 0;
  virtual int16_t IsInappropriate() { return 0; }
  virtual int16_t SetInappropriate() { return -1; }
  virtual int16_t IsUnknown() { return 0; }
  virtual int16_t SetUnknown() { return -1; }
  virtual int16_t SetSpecialQuiet(uint16_t kind);
  virtual int16_t IsModified() = 0;
  // Setting the mark reports this field to the parent, which passes it on to the root.
  virtual void SetModified(uint16_t flag);
  virtual const SCHEMA_FIELD_INFO* GetFieldInfo() const = 0;
  virtual void ChildModified(SCHEMA_FIELD* child, uint16_t flag);

  SCHEMA_FIELD* GetParent() const { return parent_; }
  uint8_t GetStateByte() const { return state_; }
  // The type code of the field's descriptor.
  uint16_t GetType() const { return GetFieldInfo()->GetType(); }

 protected:
  // IsModified, SetModified and ChildModified of the fields that keep their modified mark in the
  // state byte: the mark as 1 or 0; the mark set or cleared, then the report of SetModified; the
  // mark set by a change below, which then travels on to the parent.
  int16_t ModifiedMark() const { return (state_ & kModifiedMark) != 0 ? 1 : 0; }
  void SetModifiedMark(uint16_t flag);
  void ChildModifiedMark(SCHEMA_FIELD* child, uint16_t flag);

  SCHEMA_FIELD* parent_;
  uint8_t state_;
};

class BASIC_SCHEMA_FIELD : public SCHEMA_FIELD {
 public:
  // A new field is blank and not modified.
  explicit BASIC_SCHEMA_FIELD(SCHEMA_FIELD* parent) : SCHEMA_FIELD(parent, kStateBlank) {}

  int16_t SetTextFromBuffer(const BASE_READ_BUFFER& buffer) override;
  int16_t IsValued() override { return ValueState() == kStateValued; }
  int16_t IsBlank() override { return ValueState() == kStateBlank; }
  int16_t SetBlank() override;
  void Reset() override;
  void SetBlankQuiet() override;
  int16_t IsInappropriate() override { return ValueState() == kStateInappropriate; }
  int16_t SetInappropriate() override;
  int16_t IsUnknown() override { return ValueState() == kStateUnknown; }
  int16_t SetUnknown() override;
  int16_t SetSpecialQuiet(uint16_t kind) override;
  int16_t IsModified() override { return ModifiedMark(); }
  void SetModified(uint16_t flag) override { SetModifiedMark(flag); }
  void ChildModified(SCHEMA_FIELD* child, uint16_t flag) override {
    ChildModifiedMark(child, flag);
  }

  // Empties the stored value; the state is not touched.
  virtual void ClearValue() = 0;

 protected:
  uint8_t ValueState() const { return state_ & kValueStateMask; }
  // Nothing at all when the state is already the requested one.
  void SetState(uint8_t state, bool notify);
  // After an accepted value: valued with the modified mark kept, then the report.
  void MarkValued() {
    state_ &= static_cast<uint8_t>(~kValueStateMask);
    SetModified(1);
  }
  void MarkValuedQuiet() { state_ &= static_cast<uint8_t>(~kValueStateMask); }
  // The state of a value stored by SetTextNoNotify.
  void MarkValuedNoNotify() { state_ = kModifiedMark; }
  void MakeBlankUnmodified() {
    state_ = kStateBlank;
    ClearValue();
  }
};

// No value of its own: the base of the containers and the repeating fields.
class SCHEMA_DATALESS_FIELD : public SCHEMA_FIELD {
 public:
  explicit SCHEMA_DATALESS_FIELD(SCHEMA_FIELD* parent) : SCHEMA_FIELD(parent, 0) {}

  BASE_BUFFER& GetText(BASE_BUFFER& buffer) override;
  STANDARD_READ_BUFFER GetTextBuffer() override;
  int16_t SetText(const char*) override { return -1; }
  int16_t SetTextFromBuffer(const BASE_READ_BUFFER&) override { return -1; }
  int16_t SetTextNoNotify(const char*) override { return -1; }
  int16_t SetTextQuiet(const char*) override { return -1; }
  int32_t GetLong() override { return 0; }
  int16_t SetLong(int32_t) override { return -1; }
  double GetDouble() override { return 0.0; }
  int16_t SetDouble(double) override { return -1; }
  uint16_t GetBool() override { return 0; }
  int16_t SetBool(uint16_t) override { return -1; }
  double GetDateTime() override { return 0.0; }
  int16_t SetDateTime(double) override { return -1; }
};

// The text a setter receives: an absent text counts as empty.
inline const char* TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }
