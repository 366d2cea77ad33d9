/*
 * Feeds a stream to yajl chunk by chunk and turns yajl's callbacks into calls on the bound
 * processor, whose negative answer cancels the parse. Init comes first, because it binds the
 * processor that yajl hands back as the context of its callbacks. Parse then runs BeginParse, the
 * read loop, yajl's completion and EndParse, with one state object that exists just for that span.
 * The yajl handle is not pool memory, so the destructor or ReleaseHeap has to free it.
 */
#include "serialization/json_reader.h"

#include <yajl/yajl_parse.h>

#include "foundation/c_locale.h"
#include "foundation/file_layer.h"
#include "foundation/message_handler.h"
#include "serialization/buffered_stream.h"

namespace {

// The context must have been stored as exactly this pointer type, since a cast back from void*
// adjusts nothing; processor_ is declared so.
BASE_JSON_PROCESSOR* ProcessorOf(void* context) {
  return static_cast<BASE_JSON_PROCESSOR*>(context);
}

// yajl goes on while a callback answers non-zero.
int Continue(int16_t result) { return result >= 0 ? 1 : 0; }

int OnYajlNull(void* context) { return Continue(ProcessorOf(context)->OnNull()); }

int OnYajlBoolean(void* context, int flag) {
  return Continue(ProcessorOf(context)->OnBoolean(flag != 0 ? 1 : 0));
}

int OnYajlInteger(void* context, long long value) {
  return Continue(ProcessorOf(context)->OnInteger(static_cast<int64_t>(value)));
}

int OnYajlDouble(void* context, double value) {
  return Continue(ProcessorOf(context)->OnDouble(value));
}

int OnYajlString(void* context, const unsigned char* text, size_t length) {
  return Continue(ProcessorOf(context)->OnString(reinterpret_cast<const char*>(text), length));
}

int OnYajlStartMap(void* context) { return Continue(ProcessorOf(context)->OnStartMap()); }

int OnYajlMapKey(void* context, const unsigned char* text, size_t length) {
  return Continue(ProcessorOf(context)->OnMapKey(reinterpret_cast<const char*>(text), length));
}

int OnYajlEndMap(void* context) { return Continue(ProcessorOf(context)->OnEndMap()); }

int OnYajlStartArray(void* context) { return Continue(ProcessorOf(context)->OnStartArray()); }

int OnYajlEndArray(void* context) { return Continue(ProcessorOf(context)->OnEndArray()); }

// No number callback: numbers arrive as integers or doubles.
const yajl_callbacks kCallbacks = {
    OnYajlNull,     OnYajlBoolean, OnYajlInteger, OnYajlDouble,     nullptr,        OnYajlString,
    OnYajlStartMap, OnYajlMapKey,  OnYajlEndMap,  OnYajlStartArray, OnYajlEndArray,
};

}  // namespace

YAJL_PARSE_STATE::YAJL_PARSE_STATE(yajl_handle_t* handle, int32_t chunkSize) : handle_(handle) {
  chunk_ = static_cast<char*>(PoolOf(this)->Alloc(static_cast<uint32_t>(chunkSize)));
}

int64_t YAJL_PARSE_STATE::GetOffset() {
  // yajl counts from the start of the chunk last given to it: 100 bytes into a chunk that began at
  // 4096 gives 4196.
  return static_cast<int64_t>(yajl_get_bytes_consumed(handle_)) + chunkOffset_;
}

JSON_READER::~JSON_READER() {
  LeavePool();
  if (handle_ != nullptr) yajl_free(handle_);
}

void JSON_READER::ReleaseHeap() {
  if (handle_ != nullptr) yajl_free(handle_);
  // Cleared so that a later destructor or Init does not free the handle twice.
  handle_ = nullptr;
}

int16_t JSON_READER::Init(BASE_JSON_PROCESSOR* processor) {
  processor_ = processor;
  // The processor is fixed in a handle when it is allocated, so binding another one needs a new
  // handle.
  if (handle_ != nullptr) yajl_free(handle_);
  handle_ = yajl_alloc(&kCallbacks, nullptr, processor_);
  handleUsed_ = false;
  EnterPool();
  return handle_ != nullptr ? 0 : -1;
}

bool JSON_READER::RenewHandle() {
  // The handle Init made serves the first Parse as it is; a parse that failed uses its handle up
  // as well.
  if (handle_ != nullptr && !handleUsed_) return true;
  if (handle_ != nullptr) yajl_free(handle_);
  handle_ = yajl_alloc(&kCallbacks, nullptr, processor_);
  handleUsed_ = false;
  EnterPool();
  return handle_ != nullptr;
}

int16_t JSON_READER::Parse(STREAM* stream) {
  // These refusals come before BeginParse, so the processor gets no EndParse for them either.
  if (processor_ == nullptr || stream == nullptr || !RenewHandle()) return -1;
  handleUsed_ = true;
  MESSAGE_HANDLER* handler = processor_->Handler();
  // Made after RenewHandle, which may have replaced the handle the state keeps for GetOffset.
  state_ = new (PoolOf(this)) YAJL_PARSE_STATE(handle_, kJsonChunkSize);
  processor_->BeginParse(state_);
  // yajl converts doubles with strtod, which reads the decimal point of the current locale.
  CLocaleScope locale;
  int16_t result = 0;
  // The flag is looked at between chunks, so the remaining events of the current chunk still
  // arrive.
  while (state_->StopFlag() == 0) {
    // Noted before Read moves the position, as GetOffset needs the start of the chunk.
    state_->SetChunkOffset(stream->GetPos());
    unsigned char* chunk = reinterpret_cast<unsigned char*>(state_->Chunk());
    const int32_t read = stream->Read(chunk, kJsonChunkSize);
    if (read < 0) {
      result = -1;
      break;
    }
    // The end of the input leaves the result at 0, which lets the completion below run.
    if (read == 0) break;
    const size_t length = static_cast<size_t>(read);
    // The events are delivered inside this call; yajl itself keeps a token that is split between
    // two chunks.
    const yajl_status status = yajl_parse(handle_, chunk, length);
    if (status == yajl_status_error) {
      // yajl allocates this text, so it goes back through yajl_free_error once reported.
      unsigned char* text = yajl_get_error(handle_, 1, chunk, length);
      if (handler != nullptr)
        handler->Error("Error parsing JSON: %s\n", reinterpret_cast<const char*>(text));
      yajl_free_error(handle_, text);
      result = -1;
      break;
    }
    if (status == yajl_status_client_canceled) {
      result = -1;
      break;
    }
  }
  if (result == 0) {
    const yajl_status status = yajl_complete_parse(handle_);
    if (status == yajl_status_error) {
      unsigned char* text = yajl_get_error(handle_, 0, nullptr, 0);
      if (handler != nullptr)
        handler->Error("Error finishing parsing JSON: %s\n", reinterpret_cast<const char*>(text));
      yajl_free_error(handle_, text);
      result = -1;
    } else if (status == yajl_status_client_canceled) {
      // A number at the very end of the input is only delivered by the completion.
      result = -1;
    }
  }
  // Runs after a failure too, and can turn success into failure but not the reverse. The state is
  // deleted only afterwards, as the processor may use it until here.
  if (processor_->EndParse(result) < 0) result = -1;
  delete state_;
  state_ = nullptr;
  return result;
}

int16_t JSON_READER::ParseFile(const char* fileName) {
  BUFFERED_FILE_STREAM* stream =
      new (PoolOf(this)) BUFFERED_FILE_STREAM(fileName, kAccessRead, 0, kJsonChunkSize);
  const int16_t result = Parse(stream);
  // Parse does not take over the stream, so it is deleted here whatever the result.
  delete stream;
  return result;
}
