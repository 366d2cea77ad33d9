// The common field interface: the converting copy, the special-state kinds, the modified
// propagation and the state rules of the scalar base.
#include "datamodel/schema_field.h"

#include "build_variant.h"

// The special states are tested before any value is read, so they carry over as states. A target
// that refuses unknown or inappropriate returns -1 and keeps its old content.
int16_t SCHEMA_FIELD::Assign(SCHEMA_FIELD* source) {
  if (source->IsUnknown()) return SetUnknown();
  if (source->IsInappropriate()) return SetInappropriate();
  if (source->IsBlank()) return SetBlank();
  if constexpr (build_variant::kAssignCopiesThroughTextOnly) {
    return SetTextFromBuffer(source->GetTextBuffer());
  } else {
    const uint16_t type = source->GetType();
    // Numbers of these two types pass as doubles and skip the detour through text.
    if (type == kTypeFloat || type == kTypeFixed) return SetDouble(source->GetDouble());
    if (IsTextType(type)) return SetTextFromBuffer(source->GetTextBuffer());
    char text[64];
    EXTERNAL_BUFFER buffer(text, sizeof text);
    source->GetText(buffer);
    return SetTextFromBuffer(buffer);
  }
}

int16_t SCHEMA_FIELD::SetSpecialQuiet(uint16_t kind) {
  switch (kind) {
    case kSpecialInappropriate:
      return SetInappropriate();
    case kSpecialUnknown:
      return SetUnknown();
    case kSpecialBlank:
      SetBlankQuiet();
      return 0;
    default:
      return -1;
  }
}

// A zero flag stays local: clearing a field tells the parent nothing.
void SCHEMA_FIELD::SetModified(uint16_t flag) {
  if (flag != 0 && parent_ != nullptr) parent_->ChildModified(this, 1);
}

// The child passed up is still the field that changed, not the level in between.
void SCHEMA_FIELD::ChildModified(SCHEMA_FIELD* child, uint16_t flag) {
  if (parent_ != nullptr) parent_->ChildModified(child, flag);
}

void SCHEMA_FIELD::SetModifiedMark(uint16_t flag) {
  if (flag != 0) {
    state_ |= kModifiedMark;
  } else {
    state_ &= static_cast<uint8_t>(~kModifiedMark);
  }
  // The qualified call avoids virtual dispatch, which in BASIC_SCHEMA_FIELD would lead back here
  // without end.
  SCHEMA_FIELD::SetModified(flag);
}

void SCHEMA_FIELD::ChildModifiedMark(SCHEMA_FIELD* child, uint16_t flag) {
  // A zero flag leaves the mark alone, as another child may still be modified.
  if (flag != 0) state_ |= kModifiedMark;
  SCHEMA_FIELD::ChildModified(child, flag);
}

int16_t BASIC_SCHEMA_FIELD::SetTextFromBuffer(const BASE_READ_BUFFER& buffer) {
  return SetText(buffer.Text());
}

void BASIC_SCHEMA_FIELD::SetState(uint8_t state, bool notify) {
  if (ValueState() == state) return;
  // Bit 7 survives: 0x80 set to unknown gives 0x83.
  state_ = static_cast<uint8_t>((state_ & ~kValueStateMask) | state);
  // The value is emptied before the report, so a parent that reads the field sees its new state.
  if (state != kStateValued) ClearValue();
  if (notify) SetModified(1);
}

int16_t BASIC_SCHEMA_FIELD::SetBlank() {
  SetState(kStateBlank, true);
  return 0;
}

void BASIC_SCHEMA_FIELD::Reset() { MakeBlankUnmodified(); }

void BASIC_SCHEMA_FIELD::SetBlankQuiet() {
  // A field already blank keeps its modified mark (0x81 stays 0x81), whereas Reset makes it 0x01.
  if (ValueState() != kStateBlank) MakeBlankUnmodified();
}

int16_t BASIC_SCHEMA_FIELD::SetInappropriate() {
  if (GetFieldInfo()->IsBiuAllowed() == 0) return -1;
  SetState(kStateInappropriate, true);
  return 0;
}

int16_t BASIC_SCHEMA_FIELD::SetUnknown() {
  if (GetFieldInfo()->IsBiuAllowed() == 0) return -1;
  SetState(kStateUnknown, true);
  return 0;
}

int16_t BASIC_SCHEMA_FIELD::SetSpecialQuiet(uint16_t kind) {
  switch (kind) {
    case kSpecialInappropriate:
    case kSpecialUnknown:
      if (GetFieldInfo()->IsBiuAllowed() == 0) return -1;
      // Without the report the mark stays as it was, 0x80 becoming 0x82; the blank case below
      // drops it.
      SetState(kind == kSpecialInappropriate ? kStateInappropriate : kStateUnknown, false);
      return 0;
    case kSpecialBlank:
      SetBlankQuiet();
      return 0;
    default:
      return -1;
  }
}

BASE_BUFFER& SCHEMA_DATALESS_FIELD::GetText(BASE_BUFFER& buffer) {
  // Clearing keeps text from an earlier use of the caller's buffer from passing as this field's.
  buffer.Clear();
  return buffer;
}

STANDARD_READ_BUFFER SCHEMA_DATALESS_FIELD::GetTextBuffer() {
  return STANDARD_READ_BUFFER("", false);
}
