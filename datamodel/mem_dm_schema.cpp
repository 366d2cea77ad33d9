// The in-memory record: construction, field access by path and index, the change walk and its
// notices, and the derivation of the whole record.
#include "datamodel/mem_dm_schema.h"

#include "build_variant.h"
#include "datamodel/array_fields.h"
#include "datamodel/blob_fields.h"
#include "datamodel/field_paths.h"
#include "datamodel/list_processors.h"
#include "foundation/fatal_error.h"
#include "foundation/file_layer.h"
#include "foundation/text_buffer.h"

// Reaches the fields of a record by path or index and turns changes below its root into
// derivations and notices. The record hooks itself into the root container, so a reported change
// enters at OnFieldChanged and ChildChanged climbs from the changed field towards the root.
// FieldChanged derives the dependents of each indexed field on the way and sends its OnChange, and
// one OnDataUpdate may close the walk. derivationDepth_ is shared by nested walks, so that changes
// made by those derivations leave the data update to the outermost one.
MEM_DM_SCHEMA_PRIVATE_IMPLEMENTATION_DATA::MEM_DM_SCHEMA_PRIVATE_IMPLEMENTATION_DATA()
    : silencedFields(new (PoolOf(this)) SCHEMA_FIELD_LIST_MANAGER(kMaxSilencedFields)) {}

// A subclass that builds its tree later can pass a null index: InstallChangeCallback then returns
// at once and must be called again after SetExplodedSchema.
MEM_DM_SCHEMA::MEM_DM_SCHEMA(EXPLODED_SCHEMA* exploded, const char* propertiesFile)
    : exploded_(exploded) {
  POOL* pool = PoolOf(this);
  if constexpr (build_variant::kRecordSilencesFields) {
    privateData_ = new (pool) MEM_DM_SCHEMA_PRIVATE_IMPLEMENTATION_DATA();
  }
  onChange_ = new (pool) MESSAGE_SENDER(this, "OnChange");
  onDataUpdate_ = new (pool) MESSAGE_SENDER(this, "OnDataUpdate");
  onBackendUpdate_ = new (pool) MESSAGE_SENDER(this, "OnBackendUpdate");
  InstallChangeCallback();
  if (propertiesFile != nullptr && propertiesFile[0] != 0) {
    propertyServer_ = new (pool) PROPERTY_SERVER2(propertiesFile, kOpenRead);
  }
}

// Deletes in the reverse of the order of construction. The derivation manager and the observer are
// not owned and are left alone.
MEM_DM_SCHEMA::~MEM_DM_SCHEMA() {
  delete propertyServer_;
  delete onBackendUpdate_;
  delete onDataUpdate_;
  delete onChange_;
  delete privateData_;
}

// The root is found only as the parent of field 0, so an empty index means no root, and every path
// lookup then finds nothing.
SCHEMA_FIELD* MEM_DM_SCHEMA::GetRootField() const {
  SCHEMA_FIELD* first = FieldAt(0);
  return first != nullptr ? first->GetParent() : nullptr;
}

SCHEMA_FIELD* MEM_DM_SCHEMA::FindField(const char* path) {
  SCHEMA_FIELD* root = GetRootField();
  if (root == nullptr || path == nullptr) return nullptr;
  return pathCache_.Resolve(path, root);
}

SCHEMA_FIELD* MEM_DM_SCHEMA::GetField(const char* path) {
  SCHEMA_FIELD* field = FindField(path);
  if (field == nullptr) FatalError("Unknown field name %s", path != nullptr ? path : "");
  return field;
}

SCHEMA_FIELD* MEM_DM_SCHEMA::GetField(const char* path, bool& lasting) {
  lasting = false;
  SCHEMA_FIELD* root = GetRootField();
  SCHEMA_FIELD* field =
      root != nullptr && path != nullptr ? pathCache_.Resolve(path, root, lasting) : nullptr;
  if (field == nullptr) FatalError("Unknown field name %s", path != nullptr ? path : "");
  return field;
}

SCHEMA_FIELD* MEM_DM_SCHEMA::FieldAt(uint16_t fieldIndex) const {
  return exploded_ != nullptr ? exploded_->Node(fieldIndex) : nullptr;
}

SCHEMA_FIELD* MEM_DM_SCHEMA::FieldOrRootAt(uint16_t fieldIndex) const {
  return fieldIndex == kRootFieldIndex ? GetRootField() : FieldAt(fieldIndex);
}

uint16_t MEM_DM_SCHEMA::GetFieldIndexByName(const char* path) {
  SCHEMA_FIELD* field = FindField(path);
  if (field == nullptr) return kRootFieldIndex;
  return exploded_->IndexOf(field);
}

int16_t MEM_DM_SCHEMA::SetFieldText(uint16_t fieldIndex, const char* text) {
  SCHEMA_FIELD* field = FieldAt(fieldIndex);
  if (field == nullptr) return -1;
  // Null and empty text both make the field blank; SetText is never given an empty string here.
  if (text == nullptr || text[0] == 0) return field->SetBlank();
  return field->SetText(text);
}

int16_t MEM_DM_SCHEMA::GetFieldText(uint16_t fieldIndex, char* buffer, uint16_t size) {
  if (size == 0 || buffer == nullptr) return -1;
  SCHEMA_FIELD* field = FieldAt(fieldIndex);
  if (field == nullptr) return -1;
  // A field without a value answers success with empty text, so a caller that must tell unknown
  // from inappropriate asks IsFieldUnknown or IsFieldInappropriate.
  if (!field->IsValued()) {
    buffer[0] = 0;
    return 0;
  }
  if (field->GetType() == kTypeMemo) {
    SCHEMA_BASE_BLOB_FIELD* memo = static_cast<SCHEMA_BASE_BLOB_FIELD*>(field);
    if (memo->GetData(buffer, size) < 0) return -1;
    const uint32_t length = memo->Storage()->GetSize();
    // The terminating zero goes after the value or into the last byte of the buffer. With size 10,
    // a length of 4 puts it at index 4, and a length of 10 or more puts it at index 9, leaving 9
    // bytes of text.
    buffer[length < size ? length : size - 1u] = 0;
    return 0;
  }
  EXTERNAL_BUFFER text(buffer, size);
  field->GetText(text);
  return 0;
}

int16_t MEM_DM_SCHEMA::IsFieldUnknown(uint16_t fieldIndex) {
  SCHEMA_FIELD* field = FieldAt(fieldIndex);
  return field != nullptr ? field->IsUnknown() : 0;
}

int16_t MEM_DM_SCHEMA::IsFieldInappropriate(uint16_t fieldIndex) {
  SCHEMA_FIELD* field = FieldAt(fieldIndex);
  return field != nullptr ? field->IsInappropriate() : 0;
}

int16_t MEM_DM_SCHEMA::SetFieldUnknown(uint16_t fieldIndex) {
  SCHEMA_FIELD* field = FieldAt(fieldIndex);
  return field != nullptr ? field->SetUnknown() : -1;
}

int16_t MEM_DM_SCHEMA::SetFieldInappropriate(uint16_t fieldIndex) {
  SCHEMA_FIELD* field = FieldAt(fieldIndex);
  return field != nullptr ? field->SetInappropriate() : -1;
}

void MEM_DM_SCHEMA::InstallChangeCallback() {
  if (exploded_ == nullptr || exploded_->NodeCount() == 0) return;
  changeCallback_.function = &MEM_DM_SCHEMA::OnFieldChanged;
  changeCallback_.userWord = reinterpret_cast<uintptr_t>(this);
  SCHEMA_FIELD* root = GetRootField();
  const uint16_t type = root->GetType();
  // Only a table or union root is cast to the tracking container; with another type of root no
  // callback is installed.
  if (type != kTypeTable && type != kTypeUnion) return;
  MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER* tracking =
      static_cast<MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER*>(root);
  savedRootCallback_ = tracking->changeCallback;
  tracking->changeCallback = changeCallback_;
}

// Static so that it fits a plain function pointer; the record comes back through the userWord set
// in InstallChangeCallback.
void MEM_DM_SCHEMA::OnFieldChanged(MODIFICATION_TRACKING_SCHEMA_FIELD_CONTAINER* /*container*/,
                                   SCHEMA_FIELD* child, uintptr_t record) {
  reinterpret_cast<MEM_DM_SCHEMA*>(record)->ChildChanged(child);
}

bool MEM_DM_SCHEMA::IsSilenced(const SCHEMA_FIELD* field) const {
  return privateData_ != nullptr && privateData_->silencedFields->Find(field) >= 0;
}

void MEM_DM_SCHEMA::ChildChanged(SCHEMA_FIELD* child) {
  // Returning here skips the derivations as well as the notices: computed fields are not brought
  // up to date by changes made while notices are off.
  if (notificationsOff_ != 0) return;
  bool suppressed = false;
  SCHEMA_FIELD* below = nullptr;
  for (SCHEMA_FIELD* field = child; field != nullptr; below = field, field = field->GetParent()) {
    // A silenced field also silences everything above it and the data update. Fields below it were
    // already reported, since the walk goes upwards.
    if (IsSilenced(field)) {
      suppressed = true;
      break;
    }
    // The list checks apply only to ancestors, so a list or list-array that is itself the changed
    // field still gets its own notice.
    if (field != child) {
      const uint16_t type = field->GetType();
      // The rows of a list are reported by the list's own row operations, not field by field.
      if (type == kTypeList) break;
      if (type == kTypeListArray) {
        SCHEMA_LIST_ARRAY_FIELD* listArray = static_cast<SCHEMA_LIST_ARRAY_FIELD*>(field);
        if (listArray->BusyState() != kListArrayIdle) {
          // The list-array is moving rows; its own operation accounts for the change.
          suppressed = build_variant::kRecordBusyListArrayHoldsUpdate;
          break;
        }
        // A change inside the current element ends the walk before the list-array and its
        // ancestors are reported, but the data update is still sent.
        if (below == listArray->CurrentElement()) break;
      }
    }
    FieldChanged(field);
  }
  // A derivation that sets a field re-enters this walk with the depth at 1 or more. Its fields
  // still send OnChange, while the data update is left to the outer walk.
  if (derivationDepth_ == 0 && !suppressed) SendDataUpdate();
}

void MEM_DM_SCHEMA::FieldChanged(SCHEMA_FIELD* field) {
  const uint16_t fieldIndex = exploded_ != nullptr ? exploded_->IndexOf(field) : kNoFieldIndex;
  // A field that has no place in the exploded index gets neither derivations nor a notice.
  if (fieldIndex == kNoFieldIndex) return;
  if (derivationManager_ != nullptr) {
    // A counter, not a flag: a derived field may have dependents of its own, which takes the depth
    // to 2, and the inner return must not end the outer state. Dependents are derived before
    // SendChange, so a receiver of OnChange finds them already computed.
    ++derivationDepth_;
    derivationManager_->DeriveDependents(fieldIndex);
    --derivationDepth_;
  }
  SendChange(fieldIndex);
}

void MEM_DM_SCHEMA::SendChange(uint16_t fieldIndex) {
  onChange_->Send(fieldIndex);
  if (observer_ != nullptr) observer_->OnChange(fieldIndex);
}

void MEM_DM_SCHEMA::SendDataUpdate() {
  onDataUpdate_->Send(reinterpret_cast<uintptr_t>(GetRootField()));
  if (observer_ != nullptr) observer_->OnDataUpdate(GetRootField());
}

int16_t MEM_DM_SCHEMA::DisableFieldChangeNotification(SCHEMA_FIELD* field) {
  if (privateData_ == nullptr) return -1;
  return privateData_->silencedFields->Add(field);
}

void MEM_DM_SCHEMA::EnableFieldChangeNotification(SCHEMA_FIELD* field) {
  if (privateData_ != nullptr) privateData_->silencedFields->Remove(field);
}

bool MEM_DM_SCHEMA::IsFieldChangeNotificationEnabled(const SCHEMA_FIELD* field) const {
  return !IsSilenced(field);
}

void MEM_DM_SCHEMA::DeriveAll() {
  MEM_DM_DERIVATION_MANAGER* manager = derivationManager_;
  if (manager == nullptr) return;
  const uint16_t count = manager->Count();
  // The depth is not raised here, so a field change made by one of these derivations runs its own
  // full walk, data update included, unlike one made under FieldChanged.
  for (uint16_t i = 0; i < count; ++i) manager->Derive(i);
  SCHEMA_FIELD* root = GetRootField();
  if (root == nullptr) return;
  // The walk's objects come from the manager's pool, not from the record's. The processor is built
  // on the handler, so it is deleted first.
  POOL* pool = PoolOf(manager);
  MEM_DM_LIST_PROCESSOR_DERIVATION_HANDLER* handler =
      new (pool) MEM_DM_LIST_PROCESSOR_DERIVATION_HANDLER(manager);
  MEM_DM_LIST_PROCESSOR* processor = new (pool) MEM_DM_LIST_PROCESSOR(handler);
  processor->Walk(root);
  delete processor;
  delete handler;
}
