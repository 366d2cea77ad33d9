// Text fields (types 0 to 3): SCHEMA_BASE_STRING_FIELD holds a bounded text; the seven plain
// text classes differ only in their character check, the masked, file and directory names in
// their descriptor.
#pragma once

#include "datamodel/schema_field.h"

class SCHEMA_BASE_STRING_FIELD : public BASIC_SCHEMA_FIELD {
 public:
  // The text buffer comes from the field's own pool, so the field must be made in a pool.
  explicit SCHEMA_BASE_STRING_FIELD(SCHEMA_FIELD* parent) : BASIC_SCHEMA_FIELD(parent) {}

  BASE_BUFFER& GetText(BASE_BUFFER& buffer) override;
  // Points at the field's own text: valid while the field is unchanged.
  STANDARD_READ_BUFFER GetTextBuffer() override;
  int16_t SetText(const char* text) override;
  int16_t SetTextNoNotify(const char* text) override;
  int16_t SetTextQuiet(const char* text) override;
  int32_t GetLong() override;
  int16_t SetLong(int32_t value) override;
  double GetDouble() override;
  int16_t SetDouble(double value) override;
  uint16_t GetBool() override;
  int16_t SetBool(uint16_t value) override;
  double GetDateTime() override { return 0.0; }
  int16_t SetDateTime(double) override { return -1; }
  // From any text field (types 0 to 3); -1 for any other source.
  int16_t CopyFrom(SCHEMA_FIELD* source) override;
  void Reset() override;
  void ClearValue() override { text_[0] = 0; }

  // Sets the value quietly from a text of the given length.
  virtual int16_t SetTextN(const char* text, uint16_t length);
  // 0 when the text passes the kind's character check, else -1; this base accepts every text.
  virtual int16_t CheckChars(const char*) { return 0; }

  // Takes the text buffer of maximumLength + 1 bytes and records the length.
  void AllocText(uint16_t maximumLength);
  uint16_t MaxLength() const { return maxLength_; }
  const char* Text() const { return text_; }

 private:
  // The checks of SetText and SetTextQuiet for a text that is not empty.
  int16_t Accept(const char* text, size_t length);
  void Store(const char* text, size_t length);

  char* text_ = nullptr;
  uint16_t maxLength_ = 0;
};

class SCHEMA_STRING_FIELD : public SCHEMA_BASE_STRING_FIELD {
 public:
  SCHEMA_STRING_FIELD(const SCHEMA_STRING_FIELD_INFO* info, SCHEMA_FIELD* parent);
  const SCHEMA_FIELD_INFO* GetFieldInfo() const override { return info_; }

 private:
  const SCHEMA_STRING_FIELD_INFO* info_;
};

// Every character from 32 to 126 or TAB.
class SCHEMA_TEXT_STRING_FIELD : public SCHEMA_STRING_FIELD {
 public:
  using SCHEMA_STRING_FIELD::SCHEMA_STRING_FIELD;
  int16_t CheckChars(const char* text) override;
};

// ASCII letters only.
class SCHEMA_ALPHA_STRING_FIELD : public SCHEMA_STRING_FIELD {
 public:
  using SCHEMA_STRING_FIELD::SCHEMA_STRING_FIELD;
  int16_t CheckChars(const char* text) override;
};

// ASCII letters and digits.
class SCHEMA_ALPHANUM_STRING_FIELD : public SCHEMA_STRING_FIELD {
 public:
  using SCHEMA_STRING_FIELD::SCHEMA_STRING_FIELD;
  int16_t CheckChars(const char* text) override;
};

// Letters, digits and "-".
class SCHEMA_ALPHADASH_STRING_FIELD : public SCHEMA_STRING_FIELD {
 public:
  using SCHEMA_STRING_FIELD::SCHEMA_STRING_FIELD;
  int16_t CheckChars(const char* text) override;
};

// A letter or "_" first, then letters, digits and "_".
class SCHEMA_ID_STRING_FIELD : public SCHEMA_STRING_FIELD {
 public:
  using SCHEMA_STRING_FIELD::SCHEMA_STRING_FIELD;
  int16_t CheckChars(const char* text) override;
};

// Digits 0-9 only, no sign.
class SCHEMA_NUMERIC_STRING_FIELD : public SCHEMA_STRING_FIELD {
 public:
  using SCHEMA_STRING_FIELD::SCHEMA_STRING_FIELD;
  int16_t CheckChars(const char* text) override;
};

// The mask limits the length only; its characters are not applied.
class SCHEMA_MASKED_FIELD : public SCHEMA_BASE_STRING_FIELD {
 public:
  SCHEMA_MASKED_FIELD(const SCHEMA_MASKED_FIELD_INFO* info, SCHEMA_FIELD* parent);
  const SCHEMA_FIELD_INFO* GetFieldInfo() const override { return info_; }

 private:
  const SCHEMA_MASKED_FIELD_INFO* info_;
};

// MustExist and OverwriteWarning are not consulted by the field.
class SCHEMA_FILENAME_FIELD : public SCHEMA_BASE_STRING_FIELD {
 public:
  SCHEMA_FILENAME_FIELD(const SCHEMA_FILENAME_FIELD_INFO* info, SCHEMA_FIELD* parent);
  const SCHEMA_FIELD_INFO* GetFieldInfo() const override { return info_; }

 private:
  const SCHEMA_FILENAME_FIELD_INFO* info_;
};

class SCHEMA_DIRNAME_FIELD : public SCHEMA_BASE_STRING_FIELD {
 public:
  SCHEMA_DIRNAME_FIELD(const SCHEMA_DIRNAME_FIELD_INFO* info, SCHEMA_FIELD* parent);
  const SCHEMA_FIELD_INFO* GetFieldInfo() const override { return info_; }

 private:
  const SCHEMA_DIRNAME_FIELD_INFO* info_;
};
