/*
 * Turns schema complaints of the form "field;complaint" into numbered messages in the record
 * store, in two steps. Write keeps each text that holds a semicolon in a temporary file;
 * MapPendingComplaints later reads them back in order and hands each to MapComplaint. That takes
 * number, tag and text from RULEID.IDX, lets ApplyCountryRules change or drop the number, and
 * stores the rest. The countries are consulted only at mapping, so they must be set by then, not
 * when a complaint is written.
 */
#include "engine/qrv_schema_message_handler.h"

#include <cstdio>
#include <cstring>

#include "engine/decimal_number.h"
#include "engine/engine_frame.h"
#include "foundation/cache.h"
#include "foundation/file_layer.h"

namespace {

constexpr const char* kRuleNumbersFile = "RULEID.IDX";
constexpr uint16_t kRuleNumbersCachedBlocks = 3;
constexpr const char* kFieldTagKeyFormat = "%s:Field";
constexpr const char* kTimeOutOfRange = "Time out of range";
constexpr uint32_t kComplaintMessageType = 1;

// ApplyCountryRules answers with one of the first three values. The single rule steps report a
// drop as kDroppedNumber instead, so their results are tested for being negative.
constexpr int16_t kDrop = -1;
constexpr int16_t kFileUnchanged = 0;
constexpr int16_t kRaiseByNumber = 1;
constexpr int16_t kDroppedNumber = -2;

struct NUMBER_REMAP {
  uint32_t from;
  uint32_t to;
};

// The Canadian edition's own rules for the codes of the diagnoses, procedures and external
// causes; its place of occurrence (9001) is not judged here.
constexpr NUMBER_REMAP kCanadianRemaps[] = {{8701, 8705}, {8801, 8805}, {8901, 8906}, {9101, 9104}};
constexpr uint32_t kCanadianDrop = 9001;
// The state, county and city codes are the United States' own.
constexpr uint32_t kHomeCanadaDrops[] = {201, 301, 401};
constexpr uint32_t kIncidentCanadaDrops[] = {2201, 2301, 2401};

template <size_t N>
bool IsListed(uint32_t number, const uint32_t (&numbers)[N]) {
  for (uint32_t listed : numbers) {
    if (listed == number) return true;
  }
  return false;
}

}  // namespace

QRV_SCHEMA_MESSAGE_HANDLER::QRV_SCHEMA_MESSAGE_HANDLER(QRV_MESSAGE_PROCESSOR* recordStore)
    : recordStore_(recordStore) {
  Reset();
  POOL* pool = PoolOf(this);
  ENGINE_FILE_PATH path;
  ruleNumbers_ = new (pool)
      SXREF(MakeDataFilePath(kRuleNumbersFile, path), kRuleNumbersCachedBlocks, kOpenRead, 0);
  pendingFile_ = new (pool) QRV_TEMPORARY_FILE(TempPath);
  pending_ = new (pool)
      BIN_CACHE(pendingFile_->Path(), kOpenReadWriteNew, kStandardWindow, pool, kCacheStandardFlags);
  // The file dies with the handler: emptying it per record needs no device flush.
  pending_->SkipDeviceFlush();
}

QRV_SCHEMA_MESSAGE_HANDLER::~QRV_SCHEMA_MESSAGE_HANDLER() {
  // The cache works on the temporary file, so it is deleted first.
  delete pending_;
  delete pendingFile_;
  delete ruleNumbers_;
}

void QRV_SCHEMA_MESSAGE_HANDLER::Write(const char* text) {
  if (text == nullptr) return;
  // Judged as the handler's formatting leaves a text: cut to kMaxMessageText characters.
  const size_t length = strnlen(text, kMaxMessageText);
  // A semicolon beyond the cut does not count, and such a text is ignored.
  if (std::memchr(text, ';', length) == nullptr) return;
  KeepComplaint(text, static_cast<uint16_t>(length));
}

void QRV_SCHEMA_MESSAGE_HANDLER::KeepComplaint(const char* text, uint16_t length) {
  // Each complaint is kept as a two-byte length, low byte first, and its characters without a
  // zero. A length of 300 would be stored as the bytes 44 and 1.
  const unsigned char header[2] = {static_cast<unsigned char>(length & 0xFF),
                                   static_cast<unsigned char>(length >> 8)};
  pending_->Write(header, 1, sizeof header);
  pending_->Write(text, 1, length);
  ++pendingCount_;
}

void QRV_SCHEMA_MESSAGE_HANDLER::MapPendingComplaints() {
  const uint32_t count = pendingCount_;
  // Emptied first, so that nothing mapping writes could be mixed into what is being read.
  pendingCount_ = 0;
  pending_->Seek(0, 0);
  char text[kMaxMessageText + 1];
  for (uint32_t i = 0; i < count; ++i) {
    unsigned char header[2] = {0, 0};
    // A short read ends the mapping; complaints after it are lost when the file is cleared below.
    if (pending_->Read(header, 1, sizeof header) != static_cast<int32_t>(sizeof header)) break;
    uint32_t length = header[0] | (uint32_t{header[1]} << 8);
    // Keeps the text and its zero within the buffer whatever length was read.
    if (length > kMaxMessageText) length = kMaxMessageText;
    const int32_t read = pending_->Read(text, 1, length);
    // A failed read leaves an empty text, which MapComplaint ignores for want of a semicolon.
    text[read > 0 ? read : 0] = 0;
    MapComplaint(text);
  }
  pending_->Clear();
  pending_->Seek(0, 0);
}

// Splits at the first semicolon, so the complaint itself may hold more. For "X;Time out of range"
// and an entry "1234:Bad value" under X, the number becomes 1235 and the text "Time out of range";
// any other complaint for X gives 1234 and "Bad value".
void QRV_SCHEMA_MESSAGE_HANDLER::MapComplaint(const char* text) {
  const char* semicolon = std::strchr(text, ';');
  if (semicolon == nullptr) return;
  char fieldName[kMaxMessageText + 1];
  const size_t nameLength = static_cast<size_t>(semicolon - text);
  std::memcpy(fieldName, text, nameLength);
  fieldName[nameLength] = 0;
  const char* complaint = semicolon + 1;

  char entry[kRuleValueSize];
  // Stays 0 for a field without an entry; the complaint is still stored, with its own text.
  uint32_t messageNumber = 0;
  const char* ruleText = nullptr;
  if (ruleNumbers_->Lookup(entry, sizeof entry, fieldName) != nullptr) {
    // A negative number is kept in its unsigned form, as the message store keeps one.
    messageNumber = static_cast<uint32_t>(ReadDecimalNumber(entry));
    ruleText = std::strchr(entry, ':');
    if (ruleText != nullptr) ++ruleText;
  }

  // The 8 extra characters hold ":Field" and the terminating zero after the longest name.
  char tagKey[kMaxMessageText + 8];
  std::snprintf(tagKey, sizeof tagKey, kFieldTagKeyFormat, fieldName);
  char tagEntry[kRuleValueSize];
  const char* tag =
      ruleNumbers_->Lookup(tagEntry, sizeof tagEntry, tagKey) != nullptr ? tagEntry : fieldName;

  // An entry's text wins even when nothing follows its colon; only an entry without a colon falls
  // back on the complaint.
  const char* messageText = ruleText != nullptr ? ruleText : complaint;
  if (std::strcmp(complaint, kTimeOutOfRange) == 0) {
    // A time element's rule 02 follows its rule 01.
    ++messageNumber;
    messageText = complaint;
  }

  switch (ApplyCountryRules(messageNumber)) {
    case kFileUnchanged:
      recordStore_->AddMessage(kComplaintMessageType, messageNumber, tag, messageText);
      break;
    case kRaiseByNumber:
      // The store takes type, tag and text from its own message file here, so the tag and text
      // found above are not used.
      recordStore_->AddMessageById(messageNumber);
      break;
    default:
      break;
  }
}

int16_t QRV_SCHEMA_MESSAGE_HANDLER::ApplyCountryRules(uint32_t& messageNumber) const {
  if (countries_ == nullptr) return kFileUnchanged;
  // The rules all judge the number as it came in, since the remap may already have changed
  // messageNumber.
  const uint32_t number = messageNumber;
  int16_t result = kFileUnchanged;
  bool dropped = false;
  if (TextEquals(countries_->codingEdition, "CA") != 0) {
    result = RemapCanadianCodes(number, messageNumber);
    dropped = result < 0;
  }
  if (TextEquals(countries_->homeCountry, "CA") != 0 && DropHomeCanada(number) < 0) {
    dropped = true;
  }
  if (TextEquals(countries_->incidentCountry, "CA") != 0 && DropIncidentCanada(number) < 0) {
    dropped = true;
  }
  // A drop by one rule outweighs a remap by another.
  return dropped ? kDrop : result;
}

// The new number is set on each path: 8701 becomes 8705 and is raised by number, 9001 is dropped,
// and a number not listed comes back as it was.
int16_t QRV_SCHEMA_MESSAGE_HANDLER::RemapCanadianCodes(uint32_t number, uint32_t& newNumber) {
  newNumber = number;
  if (number == kCanadianDrop) return kDroppedNumber;
  for (const NUMBER_REMAP& remap : kCanadianRemaps) {
    if (remap.from == number) {
      newNumber = remap.to;
      return kRaiseByNumber;
    }
  }
  return kFileUnchanged;
}

int16_t QRV_SCHEMA_MESSAGE_HANDLER::DropHomeCanada(uint32_t number) {
  return IsListed(number, kHomeCanadaDrops) ? kDroppedNumber : kFileUnchanged;
}

// Judged apart from the home country: 2201 is dropped for an incident in Canada, but a Canadian
// home alone drops 201 and keeps 2201.
int16_t QRV_SCHEMA_MESSAGE_HANDLER::DropIncidentCanada(uint32_t number) {
  return IsListed(number, kIncidentCanadaDrops) ? kDroppedNumber : kFileUnchanged;
}
