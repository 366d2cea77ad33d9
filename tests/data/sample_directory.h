// The built sample data directory as its tests see it: the schema as a tree of descriptors from
// `krz dump`, cross references and stores from the tool's dumps, CSV files through the system's
// own CSV reader, and field paths resolved as the record resolves them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

inline const std::string kSampleData = NTDS_BINARY_DIR "/data/ntds";
inline const std::string kSampleSources = NTDS_SAMPLE_SOURCE_DIR;

// Field type codes of the compiled schema.
inline constexpr int kTypeByte = 5;
inline constexpr int kTypeLong = 7;
inline constexpr int kTypeDate = 10;
inline constexpr int kTypeTime = 11;
inline constexpr int kTypeDateTime = 12;
inline constexpr int kTypeArray = 15;
inline constexpr int kTypeList = 16;
inline constexpr int kTypeListArray = 17;
inline constexpr int kTypeContainerFirst = 18;
inline constexpr int kTypeTable = 20;

// The eleven rule tables in the order the warning checks load them.
inline const std::vector<std::string> kRuleTables = {
    "DTEARLY.CSV", "DTLATER.CSV",  "DTRANGE.CSV",  "IFVALUE1.CSV", "IFVALUE2.CSV", "IFVALUE3.CSV",
    "LOSDIFF.CSV", "SDTERLTM.CSV", "SDTLTRTM.CSV", "INTRANGE.CSV", "TOTALLOS.CSV"};

// One descriptor line of `krz dump`: "NAME type=T sub=S KEY=VALUE...", two blanks per level.
struct Descriptor {
  std::string name;
  int type = -1;
  std::string line;  // everything after the indentation
  const Descriptor* parent = nullptr;
  std::vector<std::unique_ptr<Descriptor>> children;

  const Descriptor* Child(const std::string& childName) const;
  bool AllowsBiu() const { return line.find(" biu=1") != std::string::npos; }
  bool IsScalar() const { return type >= 0 && type < kTypeArray; }
  bool IsRepeating() const { return type >= kTypeArray && type <= kTypeListArray; }
};

// The sample schema, loaded once; null (with a test failure) when the dump is no descriptor tree.
const Descriptor* SampleSchema();

// A field path of names, "." and "[]" resolved as the record resolves it: a name is a child of a
// container, "[]" the row of a list (or the element of an array). Null when it does not resolve.
const Descriptor* Resolve(const std::string& path);

// Every scalar field of the schema with its path, in schema order.
std::vector<std::pair<std::string, const Descriptor*>> ScalarFields();

// The flat identifier below the nearest table, the key stem of a field's properties.
std::string Level1Id(const Descriptor* field);

// key -> value of `idx dump` of a built file; equal keys keep their order.
std::multimap<std::string, std::string> DumpIndex(const std::string& file);

// section -> (key, value) of `store dump` of a built file, sections in file order.
std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> DumpStore(
    const std::string& file);

// The lines of a built CSV file as the rule-table reader splits them (fields of at most 511
// characters); a line without fields is an empty row.
std::vector<std::vector<std::string>> ReadCsv(const std::string& file);

// The non-empty lines of a source file.
std::vector<std::string> ReadSourceLines(const std::string& file);

// The whole text of a decimal number that may be signed, as the rule columns write numbers.
bool IsDecimal(const std::string& text);
