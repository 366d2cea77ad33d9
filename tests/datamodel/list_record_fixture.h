// Test records whose lists keep their rows in memory, built as the compiled-schema record builds
// its tree (list storage factory first, then the schema factory), and helpers that read rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datamodel/container_fields.h"
#include "datamodel/list_fields.h"
#include "datamodel/schema_factory.h"
#include "datamodel/schema_field.h"
#include "foundation/message_handler.h"
#include "foundation/pool.h"

class LIST_RECORD {
 public:
  // A storage pool, when given, holds every list's row storage instead of the record's pool.
  explicit LIST_RECORD(const std::string& source, uint16_t entry = 0, int32_t poolSize = 400000,
                       POOL* storagePool = nullptr);
  ~LIST_RECORD();
  LIST_RECORD(const LIST_RECORD&) = delete;
  LIST_RECORD& operator=(const LIST_RECORD&) = delete;

  SCHEMA_FIELD* Root() const { return root_; }
  // A field by path from the root; fails the test when the path finds nothing.
  SCHEMA_FIELD* Field(const char* path);
  template <typename T>
  T* As(const char* path) {
    return static_cast<T*>(Field(path));
  }
  POOL* Pool() { return &pool_; }
  SCHEMA_FACTORY* Factory() const { return factory_; }

 private:
  POOL pool_;
  MEM_LIST_DATA_INTERFACE_FACTORY* listFactory_ = nullptr;
  STANDARD_SCHEMA_FACTORY* factory_ = nullptr;
  SCHEMA_FIELD_INFO* info_ = nullptr;
  SCHEMA_FIELD* root_ = nullptr;
};

// A field's text; a container's texts joined by ",".
std::string TextOf(SCHEMA_FIELD* field);
// The child of a container field by name, or null.
SCHEMA_FIELD* Child(SCHEMA_FIELD* container, const char* name);
// Sets a child of a row container by name; fails the test when it is refused.
void SetChild(SCHEMA_FIELD* row, const char* name, const char* text);
// The stored rows of a list (read from its storage, without moving) or a list-array.
std::vector<std::string> StoredRows(SCHEMA_FIELD* list);
// The elements of a list-array or fixed array as texts, every element.
std::vector<std::string> ElementTexts(SCHEMA_FIELD* repeating);

// Records the change reports that reach a tracking container: "container>field".
struct CHANGE_LOG {
  static void Record(MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER* container, SCHEMA_FIELD* field,
                     uintptr_t user);
  void Watch(SCHEMA_FIELD* trackingContainer);
  std::vector<std::string> seen;
};

// Keeps what is written, each message as "E:", "W:" or "I:" and its text; installed as the
// process-wide handler while it lives.
class CAPTURED_MESSAGES : public BASE_MESSAGE_HANDLER {
 public:
  CAPTURED_MESSAGES() : previous_(DefaultMessageHandler) { DefaultMessageHandler = this; }
  ~CAPTURED_MESSAGES() override { DefaultMessageHandler = previous_; }

  void BeginMessage(int16_t kind) override;
  void Write(const char* text) override { text_ += text; }
  const std::string& Text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  MESSAGE_HANDLER* previous_;
  std::string text_;
};
