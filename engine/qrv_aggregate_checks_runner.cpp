/*
 * Checks that concern a whole run of records rather than one: mixed facilities, arrival years, AIS
 * versions or predot dictionaries, repeated records, and too many records with open complications.
 * Start opens the on-disk key index if there is none, clears the state and switches the checks on.
 * CheckRecord then compares the current record with what earlier ones left behind and adds to the
 * counts, and Finish judges what needs the whole run. Messages go to the shared store, and those
 * sent through Report are raised once until the next reset.
 */
#include "engine/qrv_aggregate_checks_runner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "datamodel/schema_field_info.h"
#include "datamodel/schema_repeating_field.h"
#include "engine/engine_frame.h"
#include "engine/field_status_store.h"
#include "engine/record_lists.h"
#include "foundation/bounded_text.h"
#include "foundation/date_time.h"
#include "foundation/file_layer.h"
#include "foundation/text_buffer.h"

namespace {

constexpr uint16_t kCachedBlocks = 3;
constexpr uint16_t kTextSize = 256;
constexpr const char* kIdentityKeyStem = "RECORD_ID_CHECK.";
// More than 1 record in 10 with open complications raises 9908.
constexpr double kComplicationRateLimit = 0.1;

constexpr const char* kFacilityId = "FacilityId";
constexpr const char* kPatientId = "PatientId";
constexpr const char* kLastModified = "LastModifiedDateTime";
constexpr const char* kArrivalDate = "HospitalArrivalDate";
constexpr const char* kComplications = "HospitalComplications";
constexpr const char* kComplication = "HospitalComplications[].HospitalComplication";

// The reported flag of each message, 9900 + flag.
constexpr uint16_t FlagOf(uint32_t messageNumber) {
  // The message number must be at least 9900, since a smaller one would wrap; 9908 gives flag 8.
  return static_cast<uint16_t>(messageNumber - 9900);
}

// FNV-1a over the pieces of a text, fed in order.
class FNV1A_DIGEST {
 public:
  void Add(const char* text) {
    // Bytes are read unsigned, so one above 127 is not sign-extended into the upper bits of the
    // hash. The hash carries over between calls, so pieces fed one by one give the value of their
    // joined text.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
      hash_ ^= *p;
      hash_ *= 0x100000001b3ull;
    }
  }
  uint64_t Value() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

// At most 255 characters of a field's text.
const char* FieldText(SCHEMA_FIELD* field, char (&text)[kTextSize]) {
  EXTERNAL_BUFFER buffer(text, sizeof text);
  return field->GetText(buffer).Text();
}

}  // namespace

QRV_AGGREGATE_CHECKS_RUNNER::QRV_AGGREGATE_CHECKS_RUNNER(MEM_DM_SCHEMA* record,
                                                         QRV_MESSAGE_PROCESSOR* store)
    : record_(record),
      store_(store),
      predotChecker_(new (PoolOf(this)) QRV_PREDOT_CHECKER(record)) {
  predotChecker_->ClearFileFlags();
}

// The index goes before the temporary file it was opened on, and both before the pool that holds
// their memory. If Start never ran, these three are null and deleting them does nothing.
QRV_AGGREGATE_CHECKS_RUNNER::~QRV_AGGREGATE_CHECKS_RUNNER() {
  LeavePool();
  delete predotChecker_;
  delete recordIds_;
  delete indexFile_;
  delete indexPool_;
}

void QRV_AGGREGATE_CHECKS_RUNNER::ReleaseHeap() {
  delete indexPool_;
  // The file and index objects were allocated in this pool, so their pointers must not outlive it.
  // A null recordIds_ is also what makes the next Start open a new index.
  indexPool_ = nullptr;
  indexFile_ = nullptr;
  recordIds_ = nullptr;
}

void QRV_AGGREGATE_CHECKS_RUNNER::OpenRecordIdIndex() {
  // Made only once the checks are wanted, and among the run's own temporary files: a run that
  // never computes aggregates leaves no file behind, and none lands in the caller's directory.
  indexPool_ = new POOL(kAggregateIndexPoolSize);
  EnterPool();
  // The temporary file comes first because the index is opened on its path.
  indexFile_ = new (indexPool_) QRV_TEMPORARY_FILE(TempPath);
  recordIds_ = new (indexPool_) QRV_SXREF(indexFile_->Path(), kCachedBlocks, kOpenUpdate, 1);
  // The index dies with the run: its per-reset emptying needs no device flush.
  recordIds_->SkipDeviceFlush();
}

void QRV_AGGREGATE_CHECKS_RUNNER::Start() {
  if (recordIds_ == nullptr) OpenRecordIdIndex();
  Clear();
  active_ = 1;
}

void QRV_AGGREGATE_CHECKS_RUNNER::Clear() {
  ResetState();
  store_->Reset();
}

void QRV_AGGREGATE_CHECKS_RUNNER::ResetState() {
  // There is no index yet when the state is reset before the first Start.
  if (recordIds_ != nullptr) recordIds_->Clear();
  for (int16_t& flag : reported_) flag = 0;
  // The remembered facility and year keep their old values; the pending flags make the next valued
  // ones replace them unread.
  firstFacilityPending_ = 1;
  firstYearPending_ = 1;
  predotChecker_->ClearFileFlags();
  records_ = 0;
  recordsWithOpenComplications_ = 0;
}

int16_t QRV_AGGREGATE_CHECKS_RUNNER::CheckRecord() {
  if (active_ == 0) return 0;
  CheckFacilityId();
  CheckArrivalYear();
  CheckDuplicateRecordId();
  AccumulatePredots();
  CountComplications();
  return 0;
}

int16_t QRV_AGGREGATE_CHECKS_RUNNER::Finish() {
  FinishChecks();
  return 0;
}

void QRV_AGGREGATE_CHECKS_RUNNER::Report(uint16_t flag, uint32_t messageNumber) {
  // The checks test this flag before they look at a record, so a problem found in many records
  // gives one message.
  MarkReported(flag);
  store_->AddMessageById(messageNumber);
}

void QRV_AGGREGATE_CHECKS_RUNNER::CheckFacilityId() {
  if (IsReported(FlagOf(kMixedFacilities)) != 0) return;
  SCHEMA_FIELD* facility = record_->GetField(kFacilityId);
  // A record without a facility neither becomes the reference nor counts as a mismatch.
  if (facility->IsValued() == 0) return;
  char text[kTextSize];
  FieldText(facility, text);
  if (firstFacilityPending_ != 0) {
    CopyBounded(firstFacility_, text, sizeof firstFacility_ - 1);
    firstFacilityPending_ = 0;
  } else if (std::strcmp(text, firstFacility_) != 0) {
    Report(FlagOf(kMixedFacilities), kMixedFacilities);
  }
}

void QRV_AGGREGATE_CHECKS_RUNNER::CheckArrivalYear() {
  if (IsReported(FlagOf(kMixedArrivalYears)) != 0) return;
  SCHEMA_FIELD* arrival = record_->GetField(kArrivalDate);
  if (arrival->IsValued() == 0) return;
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;
  DecodeDate(arrival->GetDateTime(), year, month, day);
  // Only the calendar year counts, not the distance: arrivals on 31 December 2016 and 1 January
  // 2017 are mixed years.
  if (firstYearPending_ != 0) {
    firstArrivalYear_ = year;
    firstYearPending_ = 0;
  } else if (year != firstArrivalYear_) {
    Report(FlagOf(kMixedArrivalYears), kMixedArrivalYears);
  }
}

// Joins stem, facility, patient and day number, so "12", "A7" and 45000.5 give
// "RECORD_ID_CHECK.12:A7:45000.500000" if that fits the plain limit. A longer key keeps its first
// kIdentityKeyPrefix characters and gets "#" and 16 hex digits, so the key type must hold the
// prefix plus 18 bytes, the ending null included.
char* QRV_AGGREGATE_CHECKS_RUNNER::RecordIdentityKey(const char* facility, const char* patient,
                                                     double lastModified,
                                                     RECORD_IDENTITY_KEY& key) {
  // A day number with six decimals takes at most 316 characters, DBL_MAX included.
  char day[400];
  std::snprintf(day, sizeof day, "%f", lastModified);
  const char* const pieces[] = {kIdentityKeyStem, facility, ":", patient, ":", day};
  size_t length = 0;
  for (const char* piece : pieces) length += std::strlen(piece);
  // The whole key, or as much of it as the prefix of a digested key keeps.
  const size_t kept = length <= kMaxPlainIdentityKey ? length : kIdentityKeyPrefix;
  size_t written = 0;
  for (const char* piece : pieces) {
    // Once the kept length is reached the difference is 0, and the remaining pieces copy nothing.
    const size_t pieceLength = std::min(std::strlen(piece), kept - written);
    std::memcpy(key + written, piece, pieceLength);
    written += pieceLength;
  }
  key[written] = 0;
  if (length <= kMaxPlainIdentityKey) return key;
  FNV1A_DIGEST digest;
  // The digest covers the full pieces, not just the kept prefix, so long identities that start
  // alike still get different keys unless their hashes collide.
  for (const char* piece : pieces) digest.Add(piece);
  std::snprintf(key + kIdentityKeyPrefix, sizeof key - kIdentityKeyPrefix, "#%016llx",
                static_cast<unsigned long long>(digest.Value()));
  return key;
}

void QRV_AGGREGATE_CHECKS_RUNNER::CheckDuplicateRecordId() {
  if (IsReported(FlagOf(kDuplicateRecord)) != 0) return;
  SCHEMA_FIELD* facility = record_->GetField(kFacilityId);
  SCHEMA_FIELD* patient = record_->GetField(kPatientId);
  SCHEMA_FIELD* lastModified = record_->GetField(kLastModified);
  // An identity needs all three parts; a record lacking one is neither compared nor remembered.
  if (facility->IsValued() == 0 || patient->IsValued() == 0 || lastModified->IsValued() == 0) {
    return;
  }
  // The whole texts, so that identities differing only beyond a buffer's length stay apart.
  const STANDARD_READ_BUFFER facilityText = facility->GetTextBuffer();
  const STANDARD_READ_BUFFER patientText = patient->GetTextBuffer();
  RECORD_IDENTITY_KEY key;
  RecordIdentityKey(facilityText.Text(), patientText.Text(), lastModified->GetDateTime(), key);
  if (recordIds_->Exists(key) != 0) {
    Report(FlagOf(kDuplicateRecord), kDuplicateRecord);
  } else {
    // Only the key's presence is ever tested, so no value is stored with it. After the first
    // duplicate is reported, no more keys are added until the next reset.
    recordIds_->Set(key, "");
  }
}

void QRV_AGGREGATE_CHECKS_RUNNER::AccumulatePredots() { predotChecker_->AccumulateRecord(); }

void QRV_AGGREGATE_CHECKS_RUNNER::CountComplications() {
  // Counted before the early return, so records without complications still enlarge the total the
  // rate is taken from.
  ++records_;
  SCHEMA_REPEATING_FIELD* list = GetRepeatingField(record_, kComplications);
  const int32_t rows = list->Count();
  if (rows <= 0) return;
  SCHEMA_FIELD* complication = record_->GetField(kComplication);
  for (int32_t row = 0; row < rows; ++row) {
    list->Goto(row);
    // A row is open when it is unknown, or when it is blank, was modified and is not marked as
    // failed. The first open row settles the record, which therefore counts once however many rows
    // are open.
    if (complication->IsUnknown() != 0 ||
        (complication->IsBlank() != 0 && complication->IsModified() != 0 &&
         IsFieldFailed(complication) == 0)) {
      ++recordsWithOpenComplications_;
      return;
    }
  }
}

void QRV_AGGREGATE_CHECKS_RUNNER::FinishChecks() {
  // The file-wide evaluation comes before the questions below, which ask about all the records
  // accumulated so far.
  predotChecker_->EvaluateFile();
  if (IsReported(FlagOf(kMixedAisVersions)) == 0 && predotChecker_->HasMixedAisVersions() == 1) {
    Report(FlagOf(kMixedAisVersions), kMixedAisVersions);
  }
  if (IsReported(FlagOf(kMixedPredotDictionaries)) == 0 &&
      predotChecker_->BothDictionaries() == 1) {
    Report(FlagOf(kMixedPredotDictionaries), kMixedPredotDictionaries);
  }
  if (IsReported(FlagOf(kPredotDictionary2005)) == 0 &&
      predotChecker_->Dictionary2005WithoutVersion6() == 1) {
    Report(FlagOf(kPredotDictionary2005), kPredotDictionary2005);
  }
  if (IsReported(FlagOf(kPredotDictionary1998)) == 0 &&
      predotChecker_->Dictionary1998WithVersion6Only() == 1) {
    Report(FlagOf(kPredotDictionary1998), kPredotDictionary1998);
  }
  // The test for records avoids dividing by zero in an empty run. The limit itself is allowed: 1
  // open record in 10 raises nothing, 2 in 10 raise the message.
  if (records_ > 0 &&
      static_cast<double>(recordsWithOpenComplications_) / static_cast<double>(records_) >
          kComplicationRateLimit) {
    store_->AddMessageById(kComplicationRate);
  }
}
