// DM_BINARY_FORMAT_READER: the header check and the items of the BDM image (layout in
// dm_binary_format.h) set into a field tree, blocks by the field's kind.
#include "serialization/dm_binary_format_reader.h"

#include <cstdarg>
#include <cstring>

#include "datamodel/array_fields.h"
#include "datamodel/blob_fields.h"
#include "datamodel/container_fields.h"
#include "datamodel/field_paths.h"
#include "datamodel/schema_field_info.h"
#include "foundation/c_locale.h"

namespace {

// A refused text is shown with at most this many characters, "..." following a cut.
constexpr size_t kShownTextLength = 255;
// Full field names in messages: at most 255 characters.
constexpr uint16_t kFieldNameSize = 256;

}  // namespace

// Checks the header, then reads one root item, which pulls in everything below it through ReadItem
// and the block readers. The image is read in place and must stay valid and unchanged during the
// call. The fields keep what was set before an error.
int16_t DM_BINARY_FORMAT_READER::Read(const void* image, uint32_t size, SCHEMA_FIELD* root,
                                      int32_t minimumVersion, int32_t maximumVersion) {
  start_ = static_cast<const uint8_t*>(image);
  position_ = start_;
  size_ = size;
  left_ = size;
  // The minimum of 9 bytes covers the whole 8-byte header, so the takes below need no check of
  // their own.
  if (start_ == nullptr || size < bdm::kMinimumImageSize) return bdm::kValueRefused;
  if (std::memcmp(position_, bdm::kMagic, sizeof bdm::kMagic) != 0) {
    handler_.Error("Error: Invalid header str\n");
    return bdm::kBadMagic;
  }
  Skip(sizeof bdm::kMagic);
  formatVersion_ = TakeU8();
  if (formatVersion_ > bdm::kFormatVersion) {
    handler_.Error("Error: Invalid format version %d\n", formatVersion_);
    return bdm::kBadVersion;
  }
  // The version is signed: four bytes of FF read as -1.
  const int32_t version = static_cast<int32_t>(TakeU32());
  if (version < minimumVersion || version > maximumVersion) {
    handler_.Error("Error: Invalid data version %ld - expected to be in range %ld - %ld\n",
                   static_cast<long>(version), static_cast<long>(minimumVersion),
                   static_cast<long>(maximumVersion));
    return bdm::kBadVersion;
  }
  const int16_t result = ReadField(root);
  // A refused value still leaves the position at the end of its item, so the check for leftover
  // bytes makes sense. After any other error the position means nothing and the read ends.
  if (result < 0 && result != bdm::kValueRefused) return result;
  if (left_ > 0) {
    handler_.Error("Error: Expected end of data but had %ld bytes left\n",
                   static_cast<long>(left_));
    return bdm::kMalformed;
  }
  return result;
}

int16_t DM_BINARY_FORMAT_READER::ReadField(SCHEMA_FIELD* field) {
  if (left_ == 0) {
    FieldError(field, "Unexpected EOF");
    return bdm::kMalformed;
  }
  return ReadItem(TakeU8(), field);
}

// Reads the payload of a code already taken. The value-refused result is given only after the
// whole item has been consumed, so a caller may go on with the next one; the other negative
// results end the read. A new code needs its case here and in SkipItem.
int16_t DM_BINARY_FORMAT_READER::ReadItem(uint8_t code, SCHEMA_FIELD* field) {
  switch (code) {
    case bdm::kUnchanged:
      return 0;
    case bdm::kBlankRun: {
      if (!Need(field, 1)) return bdm::kMalformed;
      const uint8_t count = TakeU8();
      // A longer run covers several members and can be spread only by the block readers, which
      // handle this code before they call here. This case therefore serves the root item.
      if (count != 1) {
        FieldError(field, "Unexpected clear for %d fields", count);
        return bdm::kBlankRunRefused;
      }
      field->Reset();
      return 0;
    }
    case bdm::kInappropriate:
      if (field->SetInappropriate() < 0) {
        FieldError(field, "Set Inapp failed");
        return bdm::kValueRefused;
      }
      return 0;
    case bdm::kUnknown:
      if (field->SetUnknown() < 0) {
        FieldError(field, "Set Unk failed");
        return bdm::kValueRefused;
      }
      return 0;
    case bdm::kBeginBlock:
      // Blocks recurse through here, but only as deep as the field tree goes, since a block for a
      // scalar field is refused.
      return ReadBlock(field);
    case bdm::kEndBlock:
      // The block readers take their own end codes, so one seen here stands where the root item
      // should be.
      FieldError(field, "Unexpected End Block");
      return bdm::kMalformed;
    case bdm::kRowCount:
      if (!Need(field, 2)) return bdm::kMalformed;
      Skip(2);
      return 0;
    case bdm::kText8:
    case bdm::kText16:
    case bdm::kText32:
      return ReadText(code, field);
    case bdm::kBinary8:
    case bdm::kBinary16:
    case bdm::kBinary32:
      return ReadBinary(code, field);
    case bdm::kInteger8:
    case bdm::kInteger16:
    case bdm::kInteger32: {
      const uint32_t width = code == bdm::kInteger8 ? 1 : code == bdm::kInteger16 ? 2 : 4;
      if (!Need(field, width)) return bdm::kMalformed;
      // The one-byte form is unsigned and the two-byte form signed: a byte C8 gives 200, while the
      // bytes FF FF give -1.
      const int32_t value = code == bdm::kInteger8    ? TakeU8()
                            : code == bdm::kInteger16 ? static_cast<int16_t>(TakeU16())
                                                      : static_cast<int32_t>(TakeU32());
      if (field->SetLong(value) < 0) {
        FieldError(field, "Unable to set to int %ld", static_cast<long>(value));
        return bdm::kValueRefused;
      }
      return 0;
    }
    case bdm::kInteger64:
      if (!Need(field, 8)) return bdm::kMalformed;
      // The eight bytes are passed over so that the items after them can still be read.
      Skip(8);
      FieldError(field, "INT64 type not yet supported");
      return bdm::kValueRefused;
    case bdm::kFloat32:
    case bdm::kFloat64: {
      double value = 0.0;
      if (code == bdm::kFloat32) {
        if (!Need(field, 4)) return bdm::kMalformed;
        const uint32_t bits = TakeU32();
        float single = 0.0f;
        // Copies the bit pattern; a cast would convert the integer's value instead.
        std::memcpy(&single, &bits, sizeof single);
        value = single;
      } else {
        if (!Need(field, 8)) return bdm::kMalformed;
        // The low half is taken in a statement of its own because C++ leaves the order of the two
        // operands of | open, and two takes in one expression could swap the halves.
        const uint64_t low = TakeU32();
        const uint64_t bits = low | (uint64_t{TakeU32()} << 32);
        std::memcpy(&value, &bits, sizeof value);
      }
      if (field->SetDouble(value) < 0) {
        FieldError(field, "Unable to set to float %f", value);
        return bdm::kValueRefused;
      }
      return 0;
    }
    case bdm::kMilliseconds: {
      if (!Need(field, 4)) return bdm::kMalformed;
      const int32_t milliseconds = static_cast<int32_t>(TakeU32());
      // A time is set as a fraction of a day: 43,200,000 milliseconds give 0.5.
      if (field->SetDateTime(milliseconds / bdm::kMillisecondsPerDay) < 0) {
        FieldError(field, "Unable to set to msecs %ld", static_cast<long>(milliseconds));
        return bdm::kValueRefused;
      }
      return 0;
    }
    default:
      // The payload length of an unknown code cannot be known, so there is no way to pass over it
      // and go on.
      FieldError(field, "Unknown type code %d", code);
      return bdm::kMalformed;
  }
}

int16_t DM_BINARY_FORMAT_READER::ReadText(uint8_t code, SCHEMA_FIELD* field) {
  const uint32_t width = code == bdm::kText8 ? 1 : code == bdm::kText16 ? 2 : 4;
  if (!Need(field, width)) return bdm::kMalformed;
  const uint32_t length = width == 1 ? TakeU8() : width == 2 ? TakeU16() : TakeU32();
  // Added in 64 bits, since a length of 4,294,967,295 plus one would wrap to 0 in 32 bits and pass
  // the test. The check also has to come before text[length] is looked at.
  if (uint64_t{length} + 1 > left_) {
    FieldError(field, "Bad format - Not enough data for requested str len %ld + 1 (available %ld)",
               static_cast<long>(length), static_cast<long>(left_));
    return bdm::kMalformed;
  }
  // The field reads the text up to its zero byte, which must therefore end the payload.
  const char* text = reinterpret_cast<const char*>(position_);
  if (text[length] != 0) {
    FieldError(field, "Bad format - Text of len %ld not terminated", static_cast<long>(length));
    return bdm::kMalformed;
  }
  // Moves on before the field is set, so a refused text leaves the position at the next item. The
  // pointer stays good because the text lies in the image itself.
  Skip(length + 1);
  if (field->SetText(text) < 0) {
    // The text may hold a zero byte before its stated length, so the shown part ends at the first
    // one or at the limit.
    const size_t shown = ::strnlen(text, kShownTextLength);
    FieldError(field, "Str set failed (%.*s%s)", static_cast<int>(shown), text,
               shown == kShownTextLength ? "..." : "");
    return bdm::kValueRefused;
  }
  return 0;
}

int16_t DM_BINARY_FORMAT_READER::ReadBinary(uint8_t code, SCHEMA_FIELD* field) {
  const uint32_t width = code == bdm::kBinary8 ? 1 : code == bdm::kBinary16 ? 2 : 4;
  if (!Need(field, width)) return bdm::kMalformed;
  const uint32_t length = width == 1 ? TakeU8() : width == 2 ? TakeU16() : TakeU32();
  if (length > left_) {
    FieldError(field, "Bad format - Not enough data for requested binary len %ld (available %ld)",
               static_cast<long>(length), static_cast<long>(left_));
    return bdm::kMalformed;
  }
  const uint8_t* bytes = position_;
  // Passed over before the type is tested, so that a blob meant for another kind of field costs
  // only that value and not the rest of the image.
  Skip(length);
  if (field->GetType() != kTypeBlob) {
    FieldError(field, "Unable to set binary data - Expected Blob field");
    return bdm::kValueRefused;
  }
  if (static_cast<SCHEMA_BASE_BLOB_FIELD*>(field)->SetData(bytes, length) < 0) {
    FieldError(field, "Binary set failed");
    return bdm::kValueRefused;
  }
  return 0;
}

// Chooses the reader by the field's own type, as the image does not say what kind of block
// follows. A field that can hold no block ends the read.
int16_t DM_BINARY_FORMAT_READER::ReadBlock(SCHEMA_FIELD* field) {
  const uint16_t type = field->GetType();
  if (IsContainerType(type) || type == kTypeArray || type == kTypeListArray) {
    return ReadMemberBlock(field);
  }
  if (type == kTypeList) return ReadListBlock(static_cast<SCHEMA_BASE_LIST_FIELD*>(field));
  FieldError(field, "Unexpected field type (%hu) for block", type);
  return bdm::kMalformed;
}

int16_t DM_BINARY_FORMAT_READER::ReadMemberBlock(SCHEMA_FIELD* field) {
  // Only a list-array has a current row and a row count to keep in step with its elements; groups
  // and arrays are read without that care.
  if (field->GetType() != kTypeListArray) return ReadMembers(field, nullptr);
  SCHEMA_LIST_ARRAY_FIELD* listArray = static_cast<SCHEMA_LIST_ARRAY_FIELD*>(field);
  // The elements are set directly: an unsaved edit of the current row would be stored over them
  // by the next move.
  if (listArray->CurrentElement()->IsModified() != 0) listArray->RevertRow();
  const int16_t result = ReadMembers(field, listArray);
  // A block that stopped early may have blanked rows without a report: they are counted again.
  if (result < 0 && result != bdm::kValueRefused) listArray->Storage()->MarkCountStale();
  return result;
}

// Gives the items to the members in order, the position in the block being the only link between
// the two. One refused value is remembered and the reading goes on; any other error returns at
// once, before the blanking and the row count below.
int16_t DM_BINARY_FORMAT_READER::ReadMembers(SCHEMA_FIELD* field,
                                             SCHEMA_LIST_ARRAY_FIELD* listArray) {
  const uint32_t count = bdm::MemberCount(field);
  // Taken before the first element changes, because the blanking further down needs the old number
  // of rows.
  const int32_t rowsBefore = listArray != nullptr ? listArray->Count() : 0;
  int16_t result = 0;
  bool ended = false;
  uint32_t next = 0;
  while (next < count) {
    if (left_ == 0) {
      FieldError(field, "Unexpected EOF");
      return bdm::kMalformed;
    }
    const uint8_t code = TakeU8();
    if (code == bdm::kEndBlock) {
      ended = true;
      break;
    }
    if (code == bdm::kBlankRun) {
      if (!Need(field, 1)) return bdm::kMalformed;
      // The loop condition keeps next below count, so the subtraction below cannot wrap. With 10
      // members and 7 done, a run of 3 is taken and a run of 4 refused.
      const uint8_t run = TakeU8();
      // Refused before any member changes: the run would reach beyond the block.
      if (run > count - next) {
        FieldError(field, "Bad format - Clear for %d fields with %ld left", run,
                   static_cast<long>(count - next));
        return bdm::kMalformed;
      }
      // A run moves next on by its whole length: at member 2, a run of 3 blanks members 2, 3 and 4
      // and the next item belongs to member 5.
      for (uint32_t i = 0; i < run; ++i) bdm::Member(field, next++)->Reset();
      continue;
    }
    const int16_t read = ReadItem(code, bdm::Member(field, next++));
    if (read == bdm::kValueRefused) {
      result = bdm::kValueRefused;
    } else if (read < 0) {
      return read;
    }
  }
  // The members not read are blanked; of a list-array only the rows it held.
  const uint32_t blankUpTo =
      listArray == nullptr ? count : static_cast<uint32_t>(rowsBefore > 0 ? rowsBefore : 0);
  // If a list-array held 8 rows and the block brought 5, elements 5 to 7 are blanked and those
  // from 8 on are left alone. The test against count also keeps the loop within the members that
  // exist.
  for (uint32_t i = next; i < blankUpTo && i < count; ++i) bdm::Member(field, i)->Reset();
  if (listArray != nullptr) {
    // The new count is the number of elements the block covered, with blank runs and refused
    // values included.
    listArray->Storage()->SetCount(static_cast<int32_t>(next));
    // The current-row field is loaded again from the elements just read.
    if (next > 0) {
      listArray->First();
    } else {
      listArray->Reset();
    }
  }
  // When every member got an item, the loop ends without having seen the end code, which must come
  // next. A group of three children with three items is closed here, while one with two items met
  // its end code inside the loop.
  if (!ended) {
    if (left_ == 0) {
      FieldError(field, "Unexpected EOF");
      return bdm::kMalformed;
    }
    if (TakeU8() != bdm::kEndBlock) {
      FieldError(field, "Missing End Block");
      return bdm::kMalformed;
    }
  }
  return result;
}

// Builds the list anew row by row: a row is appended, its item is read into the current-row field,
// and the row is saved. Unlike a member block, the number of rows is bounded only by what the list
// accepts.
int16_t DM_BINARY_FORMAT_READER::ReadListBlock(SCHEMA_BASE_LIST_FIELD* list) {
  // The image replaces the old rows; without this the new ones would be added after them.
  list->Reset();
  SCHEMA_FIELD* row = list->CurrentElement();
  int16_t result = 0;
  for (;;) {
    if (left_ == 0) {
      FieldError(list, "Unexpected EOF");
      return bdm::kMalformed;
    }
    const uint8_t code = TakeU8();
    if (code == bdm::kEndBlock) return result;
    if (code == bdm::kRowCount) {
      if (!Need(list, 2)) return bdm::kMalformed;
      Skip(2);
      continue;
    }
    if (code == bdm::kBlankRun) {
      if (!Need(list, 1)) return bdm::kMalformed;
      const uint8_t run = TakeU8();
      // In a list the run counts whole rows: a run of 3 appends and saves three rows without
      // setting anything in them.
      for (uint8_t i = 0; i < run; ++i) {
        if (list->AppendRow() < 0 || list->SaveRow() < 0) {
          FieldError(list, "Failed to save row");
          result = bdm::kValueRefused;
        }
      }
      continue;
    }
    if (list->AppendRow() < 0) {
      // A full list takes no more rows; the item is passed over so that the rest is read.
      FieldError(list, "Failed to save row");
      const int16_t skipped = SkipItem(code, list, 0);
      if (skipped < 0) return skipped;
      result = bdm::kValueRefused;
      continue;
    }
    int16_t read = ReadItem(code, row);
    if (read >= 0 && list->SaveRow() < 0) {
      FieldError(list, "Failed to save row");
      read = bdm::kValueRefused;
    }
    if (read < 0) {
      // A row with a refused value is removed whole, so the list keeps no half-read row. Reading
      // goes on with the next row unless the error was of another kind.
      list->DeleteRow();
      if (read != bdm::kValueRefused) return read;
      result = bdm::kValueRefused;
    }
  }
}

// Passes over one item whose code is already taken, with all that lies inside it, and sets no
// field; the field serves only the messages. For the bytes 4, 14, 7, 5 the nesting rises to 1, the
// integer's one byte is skipped, and the end code brings the nesting back to 0, which ends the
// call.
int16_t DM_BINARY_FORMAT_READER::SkipItem(uint8_t code, SCHEMA_FIELD* field, uint32_t nesting) {
  // Iterative, so that a damaged image of deeply nested blocks cannot exhaust the stack.
  for (;;) {
    // Stays 0 for codes without a payload and for texts and blobs, which move the position
    // themselves. The sizes must agree with what ReadItem takes, or the next code would be read
    // from the middle of a value.
    uint32_t payload = 0;
    switch (code) {
      case bdm::kUnchanged:
      case bdm::kInappropriate:
      case bdm::kUnknown:
        break;
      case bdm::kBlankRun:
      case bdm::kInteger8:
        payload = 1;
        break;
      case bdm::kRowCount:
      case bdm::kInteger16:
        payload = 2;
        break;
      case bdm::kInteger32:
      case bdm::kFloat32:
      case bdm::kMilliseconds:
        payload = 4;
        break;
      case bdm::kInteger64:
      case bdm::kFloat64:
        payload = 8;
        break;
      case bdm::kBeginBlock:
        ++nesting;
        break;
      case bdm::kEndBlock:
        if (nesting == 0) {
          FieldError(field, "Unexpected End Block");
          return bdm::kMalformed;
        }
        --nesting;
        break;
      case bdm::kText8:
      case bdm::kText16:
      case bdm::kText32:
      case bdm::kBinary8:
      case bdm::kBinary16:
      case bdm::kBinary32: {
        // Relies on the text codes 8 to 10 lying below the blob codes 11 to 13. Only texts carry a
        // zero byte beyond their length.
        const bool text = code <= bdm::kText32;
        const uint32_t width = code == bdm::kText8 || code == bdm::kBinary8     ? 1
                               : code == bdm::kText16 || code == bdm::kBinary16 ? 2
                                                                                : 4;
        if (!Need(field, width)) return bdm::kMalformed;
        const uint32_t length = width == 1 ? TakeU8() : width == 2 ? TakeU16() : TakeU32();
        if (!Need(field, uint64_t{length} + (text ? 1 : 0))) return bdm::kMalformed;
        // The 32-bit sum cannot wrap, as Need has just shown in 64 bits that it fits the bytes
        // left.
        Skip(length + (text ? 1 : 0));
        break;
      }
      default:
        FieldError(field, "Unknown type code %d", code);
        return bdm::kMalformed;
    }
    if (payload > 0) {
      if (!Need(field, payload)) return bdm::kMalformed;
      Skip(payload);
    }
    // Outside any block the item is complete; inside one, the next code belongs to it and the loop
    // goes on.
    if (nesting == 0) return 0;
    if (left_ == 0) {
      FieldError(field, "Unexpected EOF");
      return bdm::kMalformed;
    }
    code = TakeU8();
  }
}

// The bounds check for the takes and for Skip, which make none themselves. It reports the
// shortage, so callers only return the malformed result.
bool DM_BINARY_FORMAT_READER::Need(SCHEMA_FIELD* field, uint64_t count) {
  if (count <= left_) return true;
  FieldError(field, "Bad format - Not enough data for %llu bytes (available %ld)",
             static_cast<unsigned long long>(count), static_cast<long>(left_));
  return false;
}

uint8_t DM_BINARY_FORMAT_READER::TakeU8() {
  const uint8_t value = position_[0];
  Skip(1);
  return value;
}

uint16_t DM_BINARY_FORMAT_READER::TakeU16() {
  // The low byte comes first: 34 12 gives 0x1234. Built from single bytes, this works at odd
  // addresses and on any byte order.
  const uint16_t value = static_cast<uint16_t>(position_[0] | (position_[1] << 8));
  Skip(2);
  return value;
}

uint32_t DM_BINARY_FORMAT_READER::TakeU32() {
  // Each byte is widened to unsigned before the shift, since a top byte of 80 or more shifted by
  // 24 as an int would run into the sign bit.
  const uint32_t value = uint32_t{position_[0]} | (uint32_t{position_[1]} << 8) |
                         (uint32_t{position_[2]} << 16) | (uint32_t{position_[3]} << 24);
  Skip(4);
  return value;
}

// Moves both together so that position_ plus left_ stays the end of the image. A count above left_
// would wrap left_ and defeat every later check.
void DM_BINARY_FORMAT_READER::Skip(uint32_t count) {
  position_ += count;
  left_ -= count;
}

void DM_BINARY_FORMAT_READER::FieldError(SCHEMA_FIELD* field, const char* format, ...) {
  char message[kMaxMessageText + 1];
  va_list arguments;
  va_start(arguments, format);
  // The message is built first and then passed on as an argument, so a percent sign in text from
  // the image is not taken for a format.
  VFormatInCLocale(message, sizeof message, format, arguments);
  va_end(arguments);
  char name[kFieldNameSize];
  GetFieldFullName(field, name, sizeof name);
  handler_.Error("Error(field %s): %s\n", name, message);
}
