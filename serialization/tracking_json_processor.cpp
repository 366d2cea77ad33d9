/*
 * Follows a JSON parse and keeps the path to the current value, so that reports can say where they
 * arose. path_ is a stack of maps, keys and array indexes, and depth_ is the entry in progress.
 * Key names lie one after another in names_, each ended by a zero, and the entries hold their
 * offsets. Starting a container or key pushes an entry, and ValueDone moves on to the next item or
 * key. BeginParse must come first, as it resets all of this.
 */
#include "serialization/tracking_json_processor.h"

#include <cstdio>

#include "foundation/c_locale.h"
#include "foundation/message_handler.h"
#include "serialization/memory_stream.h"

namespace {
constexpr int32_t kNameStreamInitialSize = 1024;
// GrownCapacity limits each increment to the current capacity, so the buffer at least doubles per
// growth until it reaches this step.
constexpr int32_t kNameStreamGrowthStep = 4194304;
constexpr uint32_t kReportText = 1024;

int16_t MessageKind(int16_t severity) {
  if (severity == kJsonReportError) return kMessageError;
  if (severity == kJsonReportWarning) return kMessageWarning;
  return kMessageInformation;
}

const char* SeverityWord(int16_t severity) {
  if (severity == kJsonReportError) return "Error";
  if (severity == kJsonReportWarning) return "Warning";
  return "Info";
}
}  // namespace

BASE_TRACKING_JSON_PROCESSOR::BASE_TRACKING_JSON_PROCESSOR(MESSAGE_HANDLER* handler,
                                                           uint16_t maximumDepth)
    : BASE_JSON_PROCESSOR(handler), maximumDepth_(maximumDepth) {
  // Entry 0 is written at every start, so even a maximum of 0 keeps one entry.
  const uint32_t entries = maximumDepth_ > 0 ? maximumDepth_ : 1;
  // The array comes raw from the pool, so an entry has to be written before it is read; the
  // destructor deletes only names_.
  path_ = static_cast<PathEntry*>(
      PoolOf(this)->AllocRaw(static_cast<int32_t>(entries * sizeof(PathEntry))));
  path_[0] = {kValueEntry, 0};
  names_ = new (PoolOf(this)) DYNAMIC_STRING_STREAM(kNameStreamInitialSize, kNameStreamGrowthStep);
}

BASE_TRACKING_JSON_PROCESSOR::~BASE_TRACKING_JSON_PROCESSOR() { delete names_; }

void BASE_TRACKING_JSON_PROCESSOR::BeginParse(JSON_PARSE_STATE* state) {
  state_ = state;
  depth_ = 0;
  errorCount_ = 0;
  path_[0] = {kValueEntry, 0};
  // Emptying the stream also moves its position to 0, so the first key's name gets offset 0.
  names_->SetSize(0);
}

int16_t BASE_TRACKING_JSON_PROCESSOR::EndParse(int16_t /*result*/) {
  // The reader destroys the state after this call.
  state_ = nullptr;
  // The reader's result is not consulted: one reported error is enough to fail the parse, while
  // warnings are not counted.
  return errorCount_ > 0 ? -1 : 0;
}

int16_t BASE_TRACKING_JSON_PROCESSOR::CheckDepth() {
  // Every push raises depth_ by one, and the new index must stay below the maximum, which is the
  // length of path_. With a maximum of 3, {"a":1} reaches index 2 and passes, but an array as the
  // value of a is refused.
  if (depth_ + 1 < maximumDepth_) return 0;
  if (handler_ != nullptr) {
    handler_->Error("Error: JSON Parsing max depth (%hu) exceeded\n",
                    static_cast<unsigned short>(maximumDepth_));
  }
  return -1;
}

int16_t BASE_TRACKING_JSON_PROCESSOR::OnStartMap() {
  if (CheckDepth() < 0) return -1;
  const uint32_t position = static_cast<uint32_t>(names_->GetPos());
  // The value entry in progress turns into the map, and a key entry is opened above it; a map
  // member thus takes two levels, one for the map and one for its key.
  path_[depth_] = {kMapEntry, position};
  ++depth_;
  path_[depth_] = {kKeyEntry, position};
  return 0;
}

int16_t BASE_TRACKING_JSON_PROCESSOR::OnMapKey(const char* text, size_t length) {
  if (CheckDepth() < 0) return -1;
  // The offset is taken before the name is written, so it marks the name's first byte.
  path_[depth_] = {kKeyEntry, static_cast<uint32_t>(names_->GetPos())};
  if (PushName(text, length) < 0) {
    ReportError("Key name of %zu bytes cannot be kept\n", length);
    return -1;
  }
  // Raised only after the name is stored, so the trace of the error above does not include the
  // failed key.
  ++depth_;
  path_[depth_] = {kValueEntry, 0};
  return 0;
}

int16_t BASE_TRACKING_JSON_PROCESSOR::OnEndMap() {
  // Steps back from the key level to the map's own entry; the map is itself a finished value for
  // whatever encloses it.
  if (depth_ > 0) --depth_;
  return ValueDone();
}

int16_t BASE_TRACKING_JSON_PROCESSOR::OnStartArray() {
  if (CheckDepth() < 0) return -1;
  path_[depth_] = {kArrayEntry, 0};
  ++depth_;
  path_[depth_] = {kValueEntry, 0};
  return 0;
}

int16_t BASE_TRACKING_JSON_PROCESSOR::OnEndArray() {
  if (depth_ > 0) --depth_;
  return ValueDone();
}

// In {"a":[5,6]}, finishing 5 and 6 raises the array's index to 1 and 2. The array's end then
// finds key a as parent, which frees the name and returns to the key level, ready for the next
// key.
int16_t BASE_TRACKING_JSON_PROCESSOR::ValueDone() {
  if (depth_ == 0) return 0;
  PathEntry& parent = path_[depth_ - 1];
  if (parent.kind == kArrayEntry) return NextArrayItem();
  if (parent.kind == kKeyEntry) {
    // The next key of the map overwrites this one's name.
    names_->SetPos(parent.value);
    --depth_;
  }
  return 0;
}

int16_t BASE_TRACKING_JSON_PROCESSOR::NextArrayItem() {
  if (depth_ > 0) ++path_[depth_ - 1].value;
  return 0;
}

int16_t BASE_TRACKING_JSON_PROCESSOR::PushName(const char* text, size_t length) {
  // Refused before the cast, since the stream counts in 32 bits.
  if (length >= INT32_MAX) return -1;
  if (names_->CheckedWrite(text, static_cast<int32_t>(length)) < 0) return -1;
  const char zero = 0;
  // The zero ends the name so that NameAt can answer a pointer straight into the buffer.
  return names_->CheckedWrite(&zero, 1) < 0 ? -1 : 0;
}

const char* BASE_TRACKING_JSON_PROCESSOR::NameAt(uint32_t offset) {
  const char* names = names_->GetString();
  // An offset equal to the size is allowed: it points at the terminating zero and reads as an
  // empty name. The pointer holds only until the next name is pushed, which may move the buffer.
  return offset <= names_->GetSize() ? names + offset : "";
}

void BASE_TRACKING_JSON_PROCESSOR::PrintTrace() {
  if (handler_ == nullptr) return;
  // The entry at depth_ itself is still open and is left out. While 6 is read in {"a":[5,6]}, the
  // trace is "{a:[1]".
  for (uint32_t level = 0; level < depth_; ++level) {
    const PathEntry& entry = path_[level];
    switch (entry.kind) {
      case kKeyEntry:
        handler_->Printf("%s:", NameAt(entry.value));
        break;
      case kArrayEntry:
        handler_->Printf("[%ld]", static_cast<long>(entry.value));
        break;
      case kMapEntry:
        handler_->Write("{");
        break;
      // Entries below depth_ are containers or keys in a consistent path, so this text marks a
      // broken one.
      case kValueEntry:
        handler_->Write("<ERR:Simple parent>");
        break;
    }
  }
}

void BASE_TRACKING_JSON_PROCESSOR::VReport(int16_t severity, const char* format,
                                           va_list arguments) {
  // Counted before the handler is checked, so that errors fail the parse even when nobody receives
  // the messages.
  if (severity == kJsonReportError) ++errorCount_;
  if (handler_ == nullptr) return;
  char text[kReportText];
  VFormatInCLocale(text, sizeof text, format, arguments);
  // Outside a parse there is no offset to tell.
  const int64_t offset = state_ != nullptr ? state_->GetOffset() : -1;
  handler_->BeginMessage(MessageKind(severity));
  handler_->Printf("%s (Offset %lld, trace: ", SeverityWord(severity),
                   static_cast<long long>(offset));
  PrintTrace();
  handler_->Write("):");
  // Written as plain text and not as a format, so percent signs in the finished message are not
  // interpreted again.
  handler_->Write(text);
  handler_->EndMessage();
}

void BASE_TRACKING_JSON_PROCESSOR::Report(int16_t severity, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  VReport(severity, format, arguments);
  va_end(arguments);
}

void BASE_TRACKING_JSON_PROCESSOR::ReportError(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  VReport(kJsonReportError, format, arguments);
  va_end(arguments);
}
