// MEM_DM_SCHEMA: one in-memory record, its fields reached by path and by field index, its
// properties and methods by name, and every change of a field turned into change notices.
#pragma once

#include <cstdint>

#include "datamodel/container_fields.h"
#include "datamodel/field_path_cache.h"
#include "datamodel/mem_dm_derivation_manager.h"
#include "datamodel/mem_dm_serializer_hook.h"
#include "datamodel/schema.h"
#include "datamodel/schema_field.h"
#include "datamodel/schema_field_list_manager.h"
#include "datamodel/schema_traversal.h"
#include "foundation/message_sender.h"
#include "foundation/pool.h"
#include "foundation/property_server.h"

// Fields whose change notices can be switched off at one time.
inline constexpr uint16_t kMaxSilencedFields = 10;

// What only the newer build's record keeps: the fields whose change notices are off.
class MEM_DM_SCHEMA_PRIVATE_IMPLEMENTATION_DATA : public NEW_VIA_POOL {
 public:
  // The list is made in the same pool, after this object.
  MEM_DM_SCHEMA_PRIVATE_IMPLEMENTATION_DATA();
  ~MEM_DM_SCHEMA_PRIVATE_IMPLEMENTATION_DATA() { delete silencedFields; }
  MEM_DM_SCHEMA_PRIVATE_IMPLEMENTATION_DATA(const MEM_DM_SCHEMA_PRIVATE_IMPLEMENTATION_DATA&) =
      delete;
  MEM_DM_SCHEMA_PRIVATE_IMPLEMENTATION_DATA& operator=(
      const MEM_DM_SCHEMA_PRIVATE_IMPLEMENTATION_DATA&) = delete;

  SCHEMA_FIELD_LIST_MANAGER* silencedFields;
};

// Sees every notice the record sends, at the moment it sends it. The notice channels are
// switched off in every build, so this is the only place a notice can be observed.
class MEM_DM_CHANGE_OBSERVER {
 public:
  MEM_DM_CHANGE_OBSERVER() = default;
  virtual ~MEM_DM_CHANGE_OBSERVER() = default;
  MEM_DM_CHANGE_OBSERVER(const MEM_DM_CHANGE_OBSERVER&) = delete;
  MEM_DM_CHANGE_OBSERVER& operator=(const MEM_DM_CHANGE_OBSERVER&) = delete;

  virtual void OnChange(uint16_t fieldIndex) = 0;
  virtual void OnDataUpdate(SCHEMA_FIELD* root) = 0;
};

// Made in a pool (new (pool) ...), which also holds its senders, its property server and every
// scratch object of its operations. The field tree and the exploded index belong to the
// subclass that supplies them.
//
// Field indexes are positions in the exploded index. Operations that take one answer their
// failure value (-1, 0 or the not-found value of a property) for an index outside it;
// kRootFieldIndex names the root where an operation accepts it.
class MEM_DM_SCHEMA : public SCHEMA {
 public:
  // The properties file is the fallback of the named properties; null or empty names none.
  MEM_DM_SCHEMA(EXPLODED_SCHEMA* exploded, const char* propertiesFile);
  ~MEM_DM_SCHEMA() override;

  int16_t SetFieldText(uint16_t fieldIndex, const char* text) override;
  int16_t GetFieldText(uint16_t fieldIndex, char* buffer, uint16_t size) override;
  int16_t IsFieldUnknown(uint16_t fieldIndex) override;
  int16_t IsFieldInappropriate(uint16_t fieldIndex) override;
  int16_t SetFieldUnknown(uint16_t fieldIndex) override;
  int16_t SetFieldInappropriate(uint16_t fieldIndex) override;
  int16_t GetFieldMdmType(uint16_t fieldIndex) override;
  uint16_t GetFieldTextWidth(uint16_t fieldIndex) override;
  int16_t GetStringPropertyAt(uint16_t fieldIndex, const char* name, char* buffer,
                              uint16_t size) override;
  int32_t GetLongPropertyAt(uint16_t fieldIndex, const char* name) override;
  double GetDoublePropertyAt(uint16_t fieldIndex, const char* name) override;
  int16_t GetBoolPropertyAt(uint16_t fieldIndex, const char* name) override;
  uint16_t GetFieldIndexByName(const char* path) override;
  // "SaveToFile" and "LoadFromFile" name their file after the method name: in the first build
  // one character after it ("SaveToFile:name"); in the second build the method text is the bare
  // name, and the file name follows its terminating zero ("SaveToFile\0name\0"), so the
  // caller's buffer must hold the name behind that zero.
  int16_t ExecuteMethod(uint16_t fieldIndex, const char* method) override;

  // Named properties of a field; a name the record does not know is looked up in the
  // properties file under the field's Level1Id, a dot and the name.
  virtual int16_t GetStringProperty(SCHEMA_FIELD* field, const char* name, char* buffer,
                                    uint16_t size);
  virtual int32_t GetLongProperty(SCHEMA_FIELD* field, const char* name);
  virtual double GetDoubleProperty(SCHEMA_FIELD* field, const char* name);
  virtual int16_t GetBoolProperty(SCHEMA_FIELD* field, const char* name);
  // Every derivation, then the derivations of every list row; nothing without a manager.
  virtual void DeriveAll();

  // The parent of the field indexed 0; null while the record has no fields.
  SCHEMA_FIELD* GetRootField() const;
  // Null when the path finds nothing. Answers are kept for the paths named again (see
  // FIELD_PATH_CACHE).
  SCHEMA_FIELD* FindField(const char* path);
  // FindField, ending the process when the path finds nothing.
  SCHEMA_FIELD* GetField(const char* path);
  // GetField, and whether the answer is the path's for as long as the root field and
  // PathGeneration stay the same (see FIELD_PATH_CACHE).
  SCHEMA_FIELD* GetField(const char* path, bool& lasting);
  uint64_t PathGeneration() const { return pathCache_.Generation(); }
  // The field of an index, or null outside the exploded index.
  SCHEMA_FIELD* FieldAt(uint16_t fieldIndex) const;
  // FieldAt, with kRootFieldIndex giving the root.
  SCHEMA_FIELD* FieldOrRootAt(uint16_t fieldIndex) const;
  EXPLODED_SCHEMA* GetExplodedSchema() const { return exploded_; }
  uint16_t NumFields() const { return exploded_ != nullptr ? exploded_->NodeCount() : 0; }

  // Routes the root's change reports to the record once the exploded index has fields.
  void InstallChangeCallback();
  static void OnFieldChanged(MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER* container,
                             SCHEMA_FIELD* child, uintptr_t record);
  // The notice of one field with an index: its dependents derived, then "OnChange".
  void FieldChanged(SCHEMA_FIELD* field);

  // A flag, not a counter.
  void DisableChangeNotification() { notificationsOff_ = 1; }
  void EnableChangeNotification() { notificationsOff_ = 0; }
  bool IsChangeNotificationEnabled() const { return notificationsOff_ == 0; }
  // The place the field took among the silenced fields, or -1 when they are full (and always
  // in the build without silenced fields).
  int16_t DisableFieldChangeNotification(SCHEMA_FIELD* field);
  void EnableFieldChangeNotification(SCHEMA_FIELD* field);
  bool IsFieldChangeNotificationEnabled(const SCHEMA_FIELD* field) const;

  // The manager is not owned; nothing in the system attaches one.
  void SetDerivationManager(MEM_DM_DERIVATION_MANAGER* manager) { derivationManager_ = manager; }
  MEM_DM_DERIVATION_MANAGER* GetDerivationManager() const { return derivationManager_; }
  uint16_t DerivationDepth() const { return derivationDepth_; }

  PROPERTY_SERVER2* PropertyServer() const { return propertyServer_; }
  const SCHEMA_CHANGE_CALLBACK& ChangeCallback() const { return changeCallback_; }
  const SCHEMA_CHANGE_CALLBACK& SavedRootCallback() const { return savedRootCallback_; }
  MESSAGE_SENDER* OnChangeSender() const { return onChange_; }
  MESSAGE_SENDER* OnDataUpdateSender() const { return onDataUpdate_; }
  MESSAGE_SENDER* OnBackendUpdateSender() const { return onBackendUpdate_; }

  // The observer is not owned; null (the default) observes nothing.
  void SetChangeObserver(MEM_DM_CHANGE_OBSERVER* observer) { observer_ = observer; }

  // The record serializer's commands on a field: the argument is the method text after
  // "SaveTo." or "LoadFrom."; -1 when it does not parse or no serializer is installed, else the
  // operation's result.
  int16_t SaveToFile(SCHEMA_FIELD* field, const char* argument);
  int16_t LoadFromFile(SCHEMA_FIELD* field, const char* argument);
  // Splits a command argument into its parts: 0, or -1 after the error at the process-wide
  // handler (made on demand).
  static int16_t ParseLoadSaveArgument(const char* text, LOAD_SAVE_ARGUMENT& argument);

 protected:
  // For a subclass that builds its tree after this part; InstallChangeCallback follows.
  // The paths resolved in the tree before are forgotten with it.
  void SetExplodedSchema(EXPLODED_SCHEMA* exploded) {
    pathCache_.Clear();
    exploded_ = exploded;
  }

  // The properties-file answers of each kind, with the not-found value when there is no file or
  // no entry.
  int16_t StringFromPropertiesFile(SCHEMA_FIELD* field, const char* name, char* buffer,
                                   uint16_t size);
  int32_t LongFromPropertiesFile(SCHEMA_FIELD* field, const char* name);
  double DoubleFromPropertiesFile(SCHEMA_FIELD* field, const char* name);
  int16_t BoolFromPropertiesFile(SCHEMA_FIELD* field, const char* name);

 private:
  // The change walk from a changed field up to the root.
  void ChildChanged(SCHEMA_FIELD* child);
  bool IsSilenced(const SCHEMA_FIELD* field) const;
  void SendChange(uint16_t fieldIndex);
  void SendDataUpdate();
  // "SaveToFile" and "LoadFromFile": the method text and the length of the name matched.
  int16_t RunFileMethod(SCHEMA_FIELD* field, const char* method, uint32_t nameLength, bool save);
  // The properties-file key of a field: its Level1Id.
  void ObjectKey(SCHEMA_FIELD* field, char* key, uint16_t size);

  MESSAGE_SENDER* onBackendUpdate_ = nullptr;
  EXPLODED_SCHEMA* exploded_;
  MESSAGE_SENDER* onChange_ = nullptr;
  MESSAGE_SENDER* onDataUpdate_ = nullptr;
  SCHEMA_CHANGE_CALLBACK changeCallback_;
  // Kept from the root; the record never calls it.
  SCHEMA_CHANGE_CALLBACK savedRootCallback_;
  uint16_t notificationsOff_ = 0;
  PROPERTY_SERVER2* propertyServer_ = nullptr;
  MEM_DM_DERIVATION_MANAGER* derivationManager_ = nullptr;
  uint16_t derivationDepth_ = 0;
  // Null in the build without silenced fields.
  MEM_DM_SCHEMA_PRIVATE_IMPLEMENTATION_DATA* privateData_ = nullptr;
  MEM_DM_CHANGE_OBSERVER* observer_ = nullptr;
  FIELD_PATH_CACHE pathCache_;
};
