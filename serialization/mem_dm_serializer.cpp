// MEM_DM_SERIALIZER: the option tables of the six operations, the readers and writers of the
// three forms put together, the whole-file read of a BDM image, and the data model's entry.
#include "serialization/mem_dm_serializer.h"

#include <cstdint>
#include <cstring>

#include "foundation/file_layer.h"
#include "foundation/proxy_message_handler.h"
#include "foundation/xml_writer.h"
#include "serialization/dm_binary_format_reader.h"
#include "serialization/dm_binary_format_writer.h"
#include "serialization/file_stream.h"
#include "serialization/json_to_mem_dm_handler.h"
#include "serialization/mem_dm_to_xml.h"
#include "serialization/option.h"
#include "serialization/options_processor.h"
#include "serialization/standard_mem_dm_to_json_writer.h"
#include "serialization/stream.h"
#include "serialization/xml_to_mem_dm_handler.h"

namespace {

constexpr int32_t kHighestDataVersion = INT32_MAX;
// A BDM file is copied into its block this many bytes at a time.
constexpr int32_t kReadChunkSize = 4096;

constexpr const char* kCannotAccess = "Can not access \"%s\"\n";
constexpr const char* kReadFailed = "error reading data from file\n";

// The proxy a load reports to, which also counts its errors in 32 bits: the handlers' own count
// wraps back to 0 after 65,536 errors, which a damaged file can raise, and a load that met that
// many would be judged clean.
class LOAD_PROXY_MESSAGE_HANDLER : public PROXY_MESSAGE_HANDLER {
 public:
  using PROXY_MESSAGE_HANDLER::PROXY_MESSAGE_HANDLER;

  void Reset() override {
    errorsSeen_ = 0;
    PROXY_MESSAGE_HANDLER::Reset();
  }
  void BeginMessage(int16_t kind) override {
    if (kind == kMessageError && errorsSeen_ < UINT32_MAX) ++errorsSeen_;
    PROXY_MESSAGE_HANDLER::BeginMessage(kind);
  }
  uint32_t ErrorsSeen() const { return errorsSeen_; }

 private:
  uint32_t errorsSeen_ = 0;
};

// A load's result: an error reported while the reader succeeded fails it too.
int16_t JudgeLoad(int16_t result, const LOAD_PROXY_MESSAGE_HANDLER* proxy) {
  return result >= 0 && proxy->ErrorsSeen() > 0 ? -1 : result;
}

// A save whose file could not be written to its end fails, as one whose file cannot be made.
int16_t Unwritten(MESSAGE_HANDLER* handler, const char* fileName) {
  handler->Error("Can not write \"%s\"\n", fileName);
  return -1;
}

// A JSON parse that fails without a message of its own could not read the file.
bool CanOpenForReading(const char* fileName) {
  const int32_t handle = FileOpen(fileName, kAccessRead);
  if (handle < 0) return false;
  FileClose(handle);
  return true;
}

}  // namespace

int16_t MEM_DM_SERIALIZER::ProcessOptions(const char* options, BASE_OPTION** table) {
  OPTIONS_PROCESSOR processor(table, handler_, 1);
  if (options != nullptr && std::strcmp(options, "?") == 0) {
    processor.PrintUsage();
    return -1;
  }
  return processor.Parse(options);
}

uint8_t* MEM_DM_SERIALIZER::ReadWholeFile(POOL* pool, const char* fileName, uint32_t& size,
                                          MESSAGE_HANDLER* handler) {
  size = 0;
  // The file is the one the user named: what it holds or lacks fails the load, never the process
  // (a cache would end it for a missing file, a pool for a file larger than its room).
  FILE_STREAM file(fileName, kAccessRead, 0);
  if (file.HasError() != 0) {
    handler->Error(kCannotAccess, fileName);
    return nullptr;
  }
  const int64_t length = file.GetSize();
  if (length < 0) {
    handler->Error(kReadFailed);
    return nullptr;
  }
  const int64_t room = static_cast<int64_t>(pool->Size()) - pool->Used();
  if (length > room) {
    handler->Error("Error: %s holds %lld bytes, more than the %lld bytes left to load it into\n",
                   fileName, static_cast<long long>(length), static_cast<long long>(room));
    return nullptr;
  }
  const int32_t top = pool->Used();
  uint8_t* image = static_cast<uint8_t*>(pool->AllocRaw(static_cast<int32_t>(length)));
  int64_t filled = 0;
  for (;;) {
    uint8_t chunk[kReadChunkSize];
    const int32_t read = file.Read(chunk, kReadChunkSize);
    if (read == 0) break;
    // A file that grew since it was measured is not the file measured.
    if (read < 0 || filled + read > length) {
      handler->Error(kReadFailed);
      pool->ReleaseTo(top);
      return nullptr;
    }
    std::memcpy(image + filled, chunk, static_cast<size_t>(read));
    filled += read;
  }
  size = static_cast<uint32_t>(filled);
  return image;
}

int16_t MEM_DM_SERIALIZER::CheckOutputFile(const char* fileName) {
  // Opened without truncation: the writer empties it, and an existing file that cannot be
  // written stays as it was.
  const int32_t handle = FileOpen(fileName, kAccessWrite | kAccessCreate);
  if (handle < 0) {
    handler_->Error("Can not create \"%s\"\n", fileName);
    return -1;
  }
  FileClose(handle);
  return 0;
}

int16_t MEM_DM_SERIALIZER::LoadXml(SCHEMA_FIELD* field, const char* fileName,
                                   MESSAGE_HANDLER* handler, const char* options) {
  FLAG_OPTION rootNameOptional('n', "Make base name optional; default False", 0);
  // The help text has always promised true; loads have always run without it.
  FLAG_OPTION keepEmpty('b', "Ignore blanks; default True", 0);
  BASE_OPTION* table[] = {&rootNameOptional, &keepEmpty, nullptr};
  if (ProcessOptions(options, table) < 0) return kSerializerBadOptions;
  POOL* pool = PoolOf(this);
  LOAD_PROXY_MESSAGE_HANDLER* proxy =
      new (pool) LOAD_PROXY_MESSAGE_HANDLER(handler != nullptr ? handler : handler_);
  proxy->Info("Loading data from %s\n", fileName);
  XML_TO_MEM_DM_HANDLER* reader = new (pool) XML_TO_MEM_DM_HANDLER(proxy);
  reader->Populater()->SetRootField(field);
  reader->Populater()->SetRootNameOptional(rootNameOptional.Value());
  reader->Populater()->SetKeepEmpty(keepEmpty.Value());
  const int16_t result = JudgeLoad(reader->ParseFile(fileName), proxy);
  delete reader;
  delete proxy;
  return result;
}

int16_t MEM_DM_SERIALIZER::LoadJson(SCHEMA_FIELD* field, const char* fileName,
                                    MESSAGE_HANDLER* handler, const char* options) {
  FLAG_OPTION baseNameOptional('n', "Make base name optional; default False", 0);
  FLAG_OPTION trace('t', "Trace parsing; default False", 0);
  BASE_OPTION* table[] = {&baseNameOptional, &trace, nullptr};
  if (ProcessOptions(options, table) < 0) return kSerializerBadOptions;
  POOL* pool = PoolOf(this);
  LOAD_PROXY_MESSAGE_HANDLER* proxy =
      new (pool) LOAD_PROXY_MESSAGE_HANDLER(handler != nullptr ? handler : handler_);
  proxy->Info("Loading data from %s\n", fileName);
  int16_t result = -1;
  if (!CanOpenForReading(fileName)) {
    proxy->Error(kCannotAccess, fileName);
  } else {
    JSON_TO_MEM_DM_HANDLER* reader = new (pool) JSON_TO_MEM_DM_HANDLER(proxy, field);
    reader->Processor()->SetTrace(trace.Value());
    reader->Processor()->SetBaseNameOptional(baseNameOptional.Value());
    const uint32_t errorsBefore = proxy->ErrorsSeen();
    result = reader->ParseFile(fileName);
    if (result < 0 && proxy->ErrorsSeen() == errorsBefore) proxy->Error(kReadFailed);
    delete reader;
  }
  result = JudgeLoad(result, proxy);
  delete proxy;
  return result;
}

int16_t MEM_DM_SERIALIZER::LoadBin(SCHEMA_FIELD* field, const char* fileName,
                                   MESSAGE_HANDLER* handler, const char* options) {
  INT_OPTION lowestVersion('v', "version number; default 0", 0, 0, kHighestDataVersion);
  BASE_OPTION* table[] = {&lowestVersion, nullptr};
  if (ProcessOptions(options, table) < 0) return kSerializerBadOptions;
  POOL* pool = PoolOf(this);
  LOAD_PROXY_MESSAGE_HANDLER* proxy =
      new (pool) LOAD_PROXY_MESSAGE_HANDLER(handler != nullptr ? handler : handler_);
  proxy->Info("Loading data from %s\n", fileName);
  // Made before the image, so that an image that takes all the room left still has its reader;
  // the image goes back with the reader.
  DM_BINARY_FORMAT_READER* reader = new (pool) DM_BINARY_FORMAT_READER(*proxy);
  uint32_t size = 0;
  const uint8_t* image = ReadWholeFile(pool, fileName, size, proxy);
  // Without an image the reader sees one of size 0, which it refuses.
  const int16_t result = JudgeLoad(
      reader->Read(image, size, field, lowestVersion.Value(), kHighestDataVersion), proxy);
  delete reader;
  delete proxy;
  return result;
}

int16_t MEM_DM_SERIALIZER::SaveXml(SCHEMA_FIELD* field, const char* fileName, const char* options) {
  FLAG_OPTION ignoreBlanks('b', "ignore blanks; default True", 1);
  FLAG_OPTION lineBreaks('n', "output newlines; default True", 1);
  BASE_OPTION* table[] = {&ignoreBlanks, &lineBreaks, nullptr};
  if (ProcessOptions(options, table) < 0) return kSerializerBadOptions;
  if (CheckOutputFile(fileName) < 0) return -1;
  POOL* pool = PoolOf(this);
  XML_WRITER* xml = new (pool) XML_WRITER(fileName, true);
  xml->SetNewlineFlag(lineBreaks.Value());
  xml->WriteXmlDeclaration(true);
  MEM_DM_TO_XML* writer = new (pool) MEM_DM_TO_XML(xml);
  writer->SetIgnoreBlanks(ignoreBlanks.Value());
  writer->Write(field);
  delete writer;
  delete xml;
  return 0;
}

int16_t MEM_DM_SERIALIZER::SaveJson(SCHEMA_FIELD* field, const char* fileName,
                                    const char* options) {
  FLAG_OPTION ignoreBlanks('b', "ignore blanks; default b+", 1);
  FLAG_OPTION outerContainer('c', "use outer container; default c+", 1);
  INT_OPTION layout(
      'f', "Set the format type (0: none, 1: newlines, 2: indents and newlines); default = 2", 2, 0,
      2);
  INT_OPTION valueStyle('v',
                        "Set the value style (0: always use val, 1: use val for biu enabled "
                        "types, 2: never use val); default: 0",
                        0, 0, 2);
  BASE_OPTION* table[] = {&ignoreBlanks, &outerContainer, &layout, &valueStyle, nullptr};
  if (ProcessOptions(options, table) < 0) return kSerializerBadOptions;
  if (CheckOutputFile(fileName) < 0) return -1;
  STANDARD_MEM_DM_TO_JSON_WRITER* writer =
      new (PoolOf(this)) STANDARD_MEM_DM_TO_JSON_WRITER(fileName);
  writer->IgnorePolicy()->SetIgnoreBlanks(ignoreBlanks.Value());
  writer->JsonWriter()->SetLayout(static_cast<uint32_t>(layout.Value()));
  writer->FieldWriter()->SetValueStyle(static_cast<int16_t>(valueStyle.Value()));
  if (outerContainer.Value() != 0) {
    writer->WriteWithOuterContainer(field);
  } else {
    writer->WriteValue(field);
  }
  // The last buffer reaches the file only with the flush.
  STREAM* output = writer->JsonWriter()->Output();
  const bool written = output->Flush() >= 0 && output->HasError() == 0;
  delete writer;
  return written ? 0 : Unwritten(handler_, fileName);
}

int16_t MEM_DM_SERIALIZER::SaveBin(SCHEMA_FIELD* field, const char* fileName, const char* options) {
  INT_OPTION dataVersion('v', "version number; default 0", 0, 0, kHighestDataVersion);
  FLAG_OPTION forceStrings('s', "force strings; default False", 0);
  BASE_OPTION* table[] = {&dataVersion, &forceStrings, nullptr};
  if (ProcessOptions(options, table) < 0) return kSerializerBadOptions;
  if (CheckOutputFile(fileName) < 0) return -1;
  DM_BINARY_FORMAT_WRITER* writer = new (PoolOf(this)) DM_BINARY_FORMAT_WRITER(*handler_);
  writer->SetForceStrings(static_cast<uint16_t>(forceStrings.Value()));
  writer->WriteToFile(fileName, field, dataVersion.Value());
  const bool written = !writer->OutputFailed();
  delete writer;
  return written ? 0 : Unwritten(handler_, fileName);
}

int16_t RunMemDmSerializerCommand(POOL* pool, MESSAGE_HANDLER* handler, bool save,
                                  SCHEMA_FIELD* field, const LOAD_SAVE_ARGUMENT& argument) {
  MEM_DM_SERIALIZER* serializer = new (pool) MEM_DM_SERIALIZER(handler);
  const char* name = argument.fileName;
  const char* options = argument.options;
  int16_t result = -1;
  switch (argument.type) {
    case kLoadSaveXml:
      result = save ? serializer->SaveXml(field, name, options)
                    : serializer->LoadXml(field, name, handler, options);
      break;
    case kLoadSaveJson:
      result = save ? serializer->SaveJson(field, name, options)
                    : serializer->LoadJson(field, name, handler, options);
      break;
    case kLoadSaveBin:
      result = save ? serializer->SaveBin(field, name, options)
                    : serializer->LoadBin(field, name, handler, options);
      break;
    default:
      break;
  }
  delete serializer;
  return result;
}

void InstallRecordSerializer() { InstallMemDmSerializer(&RunMemDmSerializerCommand); }
