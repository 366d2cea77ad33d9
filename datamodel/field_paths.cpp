// Path parsing and resolution, and the path and identifier builders.
#include "datamodel/field_paths.h"

#include <cstdio>
#include <cstring>

#include "datamodel/array_fields.h"
#include "datamodel/container_fields.h"
#include "datamodel/list_fields.h"
#include "datamodel/schema_field_info.h"
#include "foundation/text_utilities.h"

namespace {

bool IsNameStart(char c) { return IsAsciiLetter(c) || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsAsciiDigit(c); }

// The end of the name that starts at text, or null when no name starts there or when it is
// longer than any descriptor's name can be.
const char* ScanName(const char* text) {
  if (!IsNameStart(*text)) return nullptr;
  const char* end = text;
  while (IsNameChar(*end)) {
    if (static_cast<size_t>(end - text) >= kMaxFieldNameLength) return nullptr;
    ++end;
  }
  return end;
}

// One token as the scanner reads it, before any node is made of it.
struct PATH_TOKEN {
  uint16_t kind = kParseKindName;
  // Name and link tokens: the characters in the text, not terminated.
  const char* name = nullptr;
  uint32_t length = 0;
  // Index tokens.
  uint16_t index = 0;
  uint16_t outOfRange = 0;
};

// Reads the token at p and moves p past it; false when no token of the grammar starts there.
// Only a name token may come first.
bool ScanToken(const char*& p, bool first, PATH_TOKEN& token) {
  if (*p == '.' || IsNameStart(*p)) {
    const char* start = *p == '.' ? p + 1 : p;
    const char* end = ScanName(start);
    if (end == nullptr) return false;
    token = PATH_TOKEN{};
    token.kind = kParseKindName;
    token.name = start;
    token.length = static_cast<uint32_t>(end - start);
    p = end;
    return true;
  }
  if (first) return false;
  if (p[0] == '-' && p[1] == '>') {
    const char* end = ScanName(p + 2);
    if (end == nullptr) return false;
    token = PATH_TOKEN{};
    token.kind = kParseKindLink;
    token.name = p + 2;
    token.length = static_cast<uint32_t>(end - p - 2);
    p = end;
    return true;
  }
  if (*p == '[') {
    const char* digits = p + 1;
    const char* end = digits;
    uint32_t value = 0;
    for (; IsAsciiDigit(*end); ++end) {
      // Held just above the largest index, so that any longer number stays out of range.
      value = value * 10 + static_cast<uint32_t>(*end - '0');
      if (value > kMaxElementIndexInPath + 1) value = kMaxElementIndexInPath + 1;
    }
    if (*end != ']') return false;
    token = PATH_TOKEN{};
    token.kind = kParseKindIndex;
    if (end == digits) {
      token.index = kCurrentRowIndex;
    } else if (value > kMaxElementIndexInPath) {
      token.outOfRange = 1;
    } else {
      token.index = static_cast<uint16_t>(value);
    }
    p = end + 1;
    return true;
  }
  return false;
}

SCHEMA_FIELD* ChildByName(SCHEMA_FIELD* container, const char* name) {
  const SCHEMA_FIELD_INFO_CONTAINER* info =
      static_cast<const SCHEMA_FIELD_INFO_CONTAINER*>(container->GetFieldInfo());
  const int16_t index = info->FindChild(name);
  if (index < 0) return nullptr;
  return static_cast<SCHEMA_FIELD_CONTAINER*>(container)->Child(static_cast<uint16_t>(index));
}

SCHEMA_FIELD* ResolveToken(SCHEMA_FIELD* field, const PATH_TOKEN& token) {
  const uint16_t type = field->GetType();
  switch (token.kind) {
    case kParseKindName:
    case kParseKindLink: {
      // The scanner keeps names within this length.
      char name[kMaxFieldNameLength + 1];
      std::memcpy(name, token.name, token.length);
      name[token.length] = 0;
      if (token.kind == kParseKindLink) {
        // The named child of the link, so that the "->" parts the name builders write lead back
        // to their field.
        return type == kTypeLink ? ChildByName(field, name) : nullptr;
      }
      if (IsContainerType(type)) return ChildByName(field, name);
      if (type == kTypeList) {
        SCHEMA_LIST_FIELD* list = static_cast<SCHEMA_LIST_FIELD*>(field);
        return EqualsIgnoringCase(list->ElementInfo()->Name(), name) ? list->CurrentElement()
                                                                     : nullptr;
      }
      return nullptr;
    }
    case kParseKindIndex: {
      if (token.outOfRange != 0) return nullptr;
      if (token.index == kCurrentRowIndex) {
        if (!IsRepeatingType(type)) return nullptr;
        return static_cast<SCHEMA_REPEATING_FIELD*>(field)->CurrentElement();
      }
      if (type == kTypeArray) return static_cast<SCHEMA_ARRAY_FIELD*>(field)->Element(token.index);
      if (type == kTypeListArray) {
        return static_cast<SCHEMA_LIST_ARRAY_FIELD*>(field)->Element(token.index);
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
  PATH_TOKEN token;
  while (*p != 0) {
    if (!ScanToken(p, first == nullptr, token)) {
      // The chain goes back to the pool as a whole, the pool back where the parse found it.
      delete first;
      return nullptr;
    }
    SCHEMA_FIELD_PARSE_INFO* node = nullptr;
    switch (token.kind) {
      case kParseKindName:
        node = new (pool) SCHEMA_FIELD_NAME_PARSE_INFO(token.name, token.length);
        break;
      case kParseKindLink:
        node = new (pool) SCHEMA_FIELD_LINK_PARSE_INFO(token.name, token.length);
        break;
      default:
        node = new (pool) SCHEMA_FIELD_INDEX_PARSE_INFO(token.index, token.outOfRange);
        break;
    }
    if (first == nullptr) {
      first = node;
    } else {
      last->next = node;
    }
    last = node;
  }
  return first;
}

SCHEMA_FIELD* ResolveFieldPath(const char* text, SCHEMA_FIELD* root, POOL* pool) {
  bool followsCursor = false;
  return ResolveFieldPath(text, root, pool, followsCursor);
}

SCHEMA_FIELD* ResolveFieldPath(const char* text, SCHEMA_FIELD* root, POOL* /*pool*/,
                               bool& followsCursor) {
  followsCursor = false;
  if (root == nullptr || text == nullptr || *text == 0) return nullptr;
  // Token by token, without a chain: a path is only as long as its text, not as the pool.
  SCHEMA_FIELD* field = root;
  const char* p = text;
  PATH_TOKEN token;
  for (bool first = true; *p != 0; first = false) {
    if (!ScanToken(p, first, token)) return nullptr;
    // The one step whose answer moves: "[]" of a fixed array is the element under its cursor.
    // (A list's or list-array's current row is one field object, whatever row it holds.)
    if (token.kind == kParseKindIndex && token.index == kCurrentRowIndex &&
        token.outOfRange == 0 && field->GetType() == kTypeArray) {
      followsCursor = true;
    }
    field = ResolveToken(field, token);
    if (field == nullptr) return nullptr;
  }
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
