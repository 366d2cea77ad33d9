// Path parsing and resolution, and the path and identifier builders.
#include "datamodel/field_paths.h"

#include <cstdio>
#include <cstring>

#include "datamodel/array_fields.h"
#include "datamodel/container_fields.h"
#include "datamodel/list_fields.h"

namespace {

// ASCII only, whatever the host's locale.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return IsLetter(c) || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (FoldCase(*a) != FoldCase(*b)) return false;
  }
  return *a == *b;
}

// The end of the name that starts at text, or null when no name starts there.
const char* ScanName(const char* text) {
  if (!IsNameStart(*text)) return nullptr;
  while (IsNameChar(*text)) ++text;
  return text;
}

SCHEMA_FIELD* ChildByName(SCHEMA_FIELD* container, const char* name) {
  const SCHEMA_FIELD_INFO_CONTAINER* info =
      static_cast<const SCHEMA_FIELD_INFO_CONTAINER*>(container->GetFieldInfo());
  const int16_t index = info->FindChild(name);
  if (index < 0) return nullptr;
  return static_cast<SCHEMA_FIELD_CONTAINER*>(container)->Child(static_cast<uint16_t>(index));
}

SCHEMA_FIELD* ResolveToken(SCHEMA_FIELD* field, const SCHEMA_FIELD_PARSE_INFO* token) {
  const uint16_t type = field->GetType();
  switch (token->Kind()) {
    case kParseKindName: {
      const char* name = static_cast<const SCHEMA_FIELD_STR_PARSE_INFO*>(token)->name;
      if (IsContainerType(type)) return ChildByName(field, name);
      if (type == kTypeList) {
        SCHEMA_LIST_FIELD* list = static_cast<SCHEMA_LIST_FIELD*>(field);
        return EqualIgnoringCase(list->ElementInfo()->Name(), name) ? list->CurrentElement()
                                                                    : nullptr;
      }
      return nullptr;
    }
    case kParseKindLink:
      // The named child of the link, so that the "->" parts the name builders write lead back
      // to their field.
      if (type != kTypeLink) return nullptr;
      return ChildByName(field, static_cast<const SCHEMA_FIELD_STR_PARSE_INFO*>(token)->name);
    case kParseKindIndex: {
      const SCHEMA_FIELD_INDEX_PARSE_INFO* index =
          static_cast<const SCHEMA_FIELD_INDEX_PARSE_INFO*>(token);
      if (index->outOfRange != 0) return nullptr;
      if (index->index == kCurrentRowIndex) {
        if (!IsRepeatingType(type)) return nullptr;
        return static_cast<SCHEMA_REPEATING_FIELD*>(field)->CurrentElement();
      }
      if (type == kTypeArray) return static_cast<SCHEMA_ARRAY_FIELD*>(field)->Element(index->index);
      if (type == kTypeListArray) {
        return static_cast<SCHEMA_LIST_ARRAY_FIELD*>(field)->Element(index->index);
      }
      return nullptr;
    }
    default:
      return nullptr;
  }
}

// The output of a builder: never more than size - 1 characters.
class PATH_OUTPUT {
 public:
  PATH_OUTPUT(char* text, uint16_t size) : text_(text), size_(size) {
    if (size_ > 0) text_[0] = 0;
  }
  void Append(const char* part) {
    if (size_ == 0) return;
    const size_t room = static_cast<size_t>(size_ - 1) - length_;
    const size_t n = strnlen(part, room);
    std::memcpy(text_ + length_, part, n);
    length_ += n;
    text_[length_] = 0;
  }

 private:
  char* text_;
  uint16_t size_;
  size_t length_ = 0;
};

// The name a field shows in its part. An array that is not the last field of the path shows
// the name of its element descriptor, through nested arrays as deep as the path goes on.
const char* PartName(SCHEMA_FIELD* field, uint32_t following) {
  const SCHEMA_FIELD_INFO* info = field->GetFieldInfo();
  if (info->GetType() != kTypeArray || following == 0) return info->Name();
  const SCHEMA_FIELD_INFO* element = info;
  for (uint32_t level = 0;
       level < following && element != nullptr && element->GetType() == kTypeArray; ++level) {
    element = static_cast<const SCHEMA_ARRAY_FIELD_INFO*>(element)->element;
  }
  if (element != nullptr && *element->Name() != 0) return element->Name();
  return info->Name();
}

template <typename FIELD>
int32_t PositionAmongElements(FIELD* owner, const SCHEMA_FIELD* field) {
  for (uint32_t i = 0; i < owner->ElementCount(); ++i) {
    if (owner->Element(i) == field) return static_cast<int32_t>(i);
  }
  return -1;
}

void AppendPart(PATH_OUTPUT& out, SCHEMA_FIELD* field, SCHEMA_FIELD* parent, bool identifier,
                uint32_t following) {
  if (parent == nullptr) {
    out.Append(PartName(field, following));
    return;
  }
  char number[16];
  int32_t position = -1;
  switch (parent->GetType()) {
    case kTypeList:
      out.Append(identifier ? "_CURRENT" : "[]");
      return;
    case kTypeArray:
      position = PositionAmongElements(static_cast<SCHEMA_ARRAY_FIELD*>(parent), field);
      if (position < 0) {
        out.Append(identifier ? "_UNK" : "[]");
        return;
      }
      break;
    case kTypeListArray:
      position = PositionAmongElements(static_cast<SCHEMA_LIST_ARRAY_FIELD*>(parent), field);
      if (position < 0) {
        out.Append(identifier ? "_CURRENT" : "[]");
        return;
      }
      break;
    case kTypeLink:
      out.Append(identifier ? "_" : "->");
      out.Append(PartName(field, following));
      return;
    default:
      out.Append(identifier ? "_" : ".");
      out.Append(PartName(field, following));
      return;
  }
  std::snprintf(number, sizeof number, identifier ? "_%d" : "[%d]", static_cast<int>(position));
  out.Append(number);
}

// The parts from the topmost field below the stop (or the top of the tree) down to the field;
// following counts the fields after this one in the path.
void AppendParts(PATH_OUTPUT& out, SCHEMA_FIELD* field, SCHEMA_FIELD* stop, bool identifier,
                 uint32_t following) {
  SCHEMA_FIELD* parent = field->GetParent();
  const bool topmost = parent == nullptr || parent == stop;
  if (!topmost) AppendParts(out, parent, stop, identifier, following + 1);
  AppendPart(out, field, topmost ? nullptr : parent, identifier, following);
}

bool IsStrictAncestor(const SCHEMA_FIELD* ancestor, const SCHEMA_FIELD* field) {
  if (ancestor == nullptr) return false;
  for (const SCHEMA_FIELD* f = field->GetParent(); f != nullptr; f = f->GetParent()) {
    if (f == ancestor) return true;
  }
  return false;
}

char* Build(SCHEMA_FIELD* field, SCHEMA_FIELD* stop, bool identifier, char* output, uint16_t size) {
  PATH_OUTPUT out(output, size);
  if (field != nullptr) AppendParts(out, field, stop, identifier, 0);
  return output;
}

}  // namespace

SCHEMA_FIELD_STR_PARSE_INFO::SCHEMA_FIELD_STR_PARSE_INFO(const char* text, uint32_t length)
    : name(PoolStrNDup(PoolOf(this), text, length)) {}

SCHEMA_FIELD_PARSE_INFO* ParseFieldPath(const char* text, POOL* pool) {
  if (text == nullptr || pool == nullptr) return nullptr;
  SCHEMA_FIELD_PARSE_INFO* first = nullptr;
  SCHEMA_FIELD_PARSE_INFO* last = nullptr;
  const char* p = text;
  while (*p != 0) {
    SCHEMA_FIELD_PARSE_INFO* node = nullptr;
    if (*p == '.' || IsNameStart(*p)) {
      const char* start = *p == '.' ? p + 1 : p;
      const char* end = ScanName(start);
      if (end == nullptr) break;
      node = new (pool) SCHEMA_FIELD_NAME_PARSE_INFO(start, static_cast<uint32_t>(end - start));
      p = end;
    } else if (p[0] == '-' && p[1] == '>' && first != nullptr) {
      const char* end = ScanName(p + 2);
      if (end == nullptr) break;
      node = new (pool) SCHEMA_FIELD_LINK_PARSE_INFO(p + 2, static_cast<uint32_t>(end - p - 2));
      p = end;
    } else if (*p == '[' && first != nullptr) {
      const char* digits = p + 1;
      const char* end = digits;
      uint32_t value = 0;
      for (; IsDigit(*end); ++end) {
        // Held just above the largest index, so that any longer number stays out of range.
        value = value * 10 + static_cast<uint32_t>(*end - '0');
        if (value > kMaxElementIndexInPath + 1) value = kMaxElementIndexInPath + 1;
      }
      if (*end != ']') break;
      if (end == digits) {
        node = new (pool) SCHEMA_FIELD_INDEX_PARSE_INFO(kCurrentRowIndex, 0);
      } else if (value > kMaxElementIndexInPath) {
        node = new (pool) SCHEMA_FIELD_INDEX_PARSE_INFO(0, 1);
      } else {
        node = new (pool) SCHEMA_FIELD_INDEX_PARSE_INFO(static_cast<uint16_t>(value), 0);
      }
      p = end + 1;
    } else {
      break;
    }
    if (first == nullptr) {
      first = node;
    } else {
      last->next = node;
    }
    last = node;
  }
  if (*p != 0) {
    // The chain goes back to the pool as a whole, the pool back where the parse found it.
    delete first;
    return nullptr;
  }
  return first;
}

SCHEMA_FIELD* ResolveFieldPath(const char* text, SCHEMA_FIELD* root, POOL* pool) {
  if (root == nullptr) return nullptr;
  SCHEMA_FIELD_PARSE_INFO* chain = ParseFieldPath(text, pool);
  if (chain == nullptr) return nullptr;
  SCHEMA_FIELD* field = root;
  for (const SCHEMA_FIELD_PARSE_INFO* token = chain; token != nullptr && field != nullptr;
       token = token->next) {
    field = ResolveToken(field, token);
  }
  delete chain;
  return field;
}

char* GetFieldName(SCHEMA_FIELD* field, char* output, uint16_t size, SCHEMA_FIELD* root) {
  if (field == root) {
    if (size > 0) output[0] = 0;
    return output;
  }
  return Build(field, IsStrictAncestor(root, field) ? root : nullptr, false, output, size);
}

char* GetFieldFullName(SCHEMA_FIELD* field, char* output, uint16_t size) {
  return Build(field, nullptr, false, output, size);
}

char* GetFieldId(SCHEMA_FIELD* field, char* output, uint16_t size) {
  return Build(field, nullptr, true, output, size);
}

char* GetFieldLevel1Id(SCHEMA_FIELD* field, char* output, uint16_t size) {
  SCHEMA_FIELD* table = GetLevel1Field(field);
  return Build(field, table != nullptr ? table->GetParent() : nullptr, true, output, size);
}

SCHEMA_FIELD* GetLevel1Field(SCHEMA_FIELD* field) {
  for (SCHEMA_FIELD* f = field; f != nullptr; f = f->GetParent()) {
    if (f->GetType() == kTypeTable) return f;
  }
  return nullptr;
}
