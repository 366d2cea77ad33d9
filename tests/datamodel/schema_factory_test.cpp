/*
 * Checks how schema descriptors become field objects: which class a type code yields, which bounds
 * a field ends up with, what happens on an unknown code, and which pool holds the result. Two
 * tests hand a schema text to TEST_RECORD and look the fields up by dotted path. The other two
 * build a factory and descriptors by hand inside a POOL and call the factory directly, so there
 * the pool has to exist before anything else.
 */
#include "datamodel/schema_factory.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <typeinfo>

#include "datamodel/bool_field.h"
#include "datamodel/container_fields.h"
#include "datamodel/date_time_fields.h"
#include "datamodel/numeric_fields.h"
#include "datamodel/text_fields.h"
#include "tests/datamodel/schema_fixture.h"
#include "tests/support/expect_fatal.h"

namespace {

// A descriptor answering any type code, for the codes no class of the system answers.
class ODD_FIELD_INFO : public SCHEMA_FIELD_INFO {
 public:
  explicit ODD_FIELD_INFO(uint16_t type) : type_(type) {}
  // The fatal message repeats this value, so overriding it is enough to drive the factory into its
  // unknown-type case.
  uint16_t GetType() const override { return type_; }

 private:
  uint16_t type_;
};

TEST(SchemaFactoryTest, EachTypeCodeMakesItsClass) {
  TEST_RECORD record(R"(
union U
  member 1
table T
  string Plain max=3
  text Words max=3
  alpha Letters max=3
  alnum Code max=3
  alphadash Dashed max=3
  id Ident max=3
  digits Zip max=3
  masked Phone mask=###
  filename File max=3
  dirname Dir max=3
  bool Flag
  byte Byte
  short Short
  long Long
  float Float
  fixed Fixed
  date Date
  time Time
  datetime Stamp
  link Link
    bool In
  aggregate Group
    bool In
)");
  ASSERT_NE(record.Root(), nullptr);
  struct Case {
    const char* path;
    // A reference is enough here because type_info objects live until the program ends.
    const std::type_info& type;
  };
  const Case cases[] = {
      {"T", typeid(SCHEMA_TABLE)},
      {"T.Plain", typeid(SCHEMA_STRING_FIELD)},
      {"T.Words", typeid(SCHEMA_TEXT_STRING_FIELD)},
      {"T.Letters", typeid(SCHEMA_ALPHA_STRING_FIELD)},
      {"T.Code", typeid(SCHEMA_ALPHANUM_STRING_FIELD)},
      {"T.Dashed", typeid(SCHEMA_ALPHADASH_STRING_FIELD)},
      {"T.Ident", typeid(SCHEMA_ID_STRING_FIELD)},
      {"T.Zip", typeid(SCHEMA_NUMERIC_STRING_FIELD)},
      {"T.Phone", typeid(SCHEMA_MASKED_FIELD)},
      {"T.File", typeid(SCHEMA_FILENAME_FIELD)},
      {"T.Dir", typeid(SCHEMA_DIRNAME_FIELD)},
      {"T.Flag", typeid(SCHEMA_BOOL_FIELD)},
      {"T.Byte", typeid(SCHEMA_BYTE_FIELD)},
      {"T.Short", typeid(SCHEMA_SHORT_FIELD)},
      {"T.Long", typeid(SCHEMA_LONG_FIELD)},
      {"T.Float", typeid(SCHEMA_FLOAT_FIELD)},
      {"T.Fixed", typeid(SCHEMA_FIXED_FIELD)},
      {"T.Date", typeid(SCHEMA_DATE_FIELD)},
      {"T.Time", typeid(SCHEMA_TIME_FIELD)},
      {"T.Stamp", typeid(SCHEMA_DATE_TIME_FIELD)},
      {"T.Link", typeid(SCHEMA_LINK_FIELD)},
      {"T.Group", typeid(SCHEMA_AGGREGATE_FIELD)},
  };
  // typeid on a dereferenced polymorphic object gives its exact class, so a field made as a base
  // or a derived class of the expected one fails too, which a dynamic_cast would let through.
  EXPECT_EQ(typeid(*record.Root()), typeid(SCHEMA_UNION));
  EXPECT_EQ(record.Root()->GetParent(), nullptr);
  for (const Case& c : cases) {
    SCHEMA_FIELD* field = record.Field(c.path);
    ASSERT_NE(field, nullptr) << c.path;
    EXPECT_EQ(typeid(*field), c.type) << c.path;
    EXPECT_NE(field->GetParent(), nullptr) << c.path;
    // A new field starts blank and unmodified; this holds for the table T itself as well as for
    // its columns.
    EXPECT_EQ(field->IsBlank(), 1) << c.path;
    EXPECT_EQ(field->IsModified(), 0) << c.path;
  }
  EXPECT_EQ(record.Field("T.Group.In")->GetParent(), record.Field("T.Group"));
}

TEST(SchemaFactoryTest, EffectiveBoundsComeFromFlaggedEndsOrTheTypeLimits) {
  TEST_RECORD record(R"(
table T
  long OnlyMax max=99 min=5 flags=0x02
  byte Byte
  short Short min=-3
  float Float
  fixed Fixed min=-1.5 max=2.5
)");
  // The root is the table itself here, so paths start at the field name, without the "T." needed
  // under the union. The static_casts are unchecked and rely on the keyword-to-class mapping
  // tested above.
  auto* onlyMax = static_cast<SCHEMA_LONG_FIELD*>(record.Field("OnlyMax"));
  // With flags=0x02 only the maximum counts: min=5 is ignored and the lower end falls back to the
  // type's limit. So -2147483648 and 99 are accepted, and 100 gives -1.
  EXPECT_EQ(onlyMax->EffectiveMinimum(), INT32_MIN);
  EXPECT_EQ(onlyMax->EffectiveMaximum(), 99);
  EXPECT_EQ(onlyMax->SetText("-2147483648"), 0);
  EXPECT_EQ(onlyMax->SetText("99"), 0);
  EXPECT_EQ(onlyMax->SetText("100"), -1);
  auto* byte = static_cast<SCHEMA_BYTE_FIELD*>(record.Field("Byte"));
  EXPECT_EQ(byte->EffectiveMinimum(), 0);
  EXPECT_EQ(byte->EffectiveMaximum(), 255);
  auto* shortField = static_cast<SCHEMA_SHORT_FIELD*>(record.Field("Short"));
  // Without explicit flags, an end that is given counts and the missing one takes the type's
  // limit: -3 up to 32767.
  EXPECT_EQ(shortField->EffectiveMinimum(), -3);
  EXPECT_EQ(shortField->EffectiveMaximum(), 32767);
  auto* floatField = static_cast<SCHEMA_FLOAT_FIELD*>(record.Field("Float"));
  // The lowest double is -DBL_MAX. DBL_MIN is the smallest positive normal value, and as a lower
  // bound it would shut out zero and all negatives.
  EXPECT_EQ(floatField->EffectiveMinimum(), -DBL_MAX);
  EXPECT_EQ(floatField->EffectiveMaximum(), DBL_MAX);
  EXPECT_EQ(floatField->SetDouble(-DBL_MAX), 0);
  EXPECT_EQ(floatField->SetDouble(DBL_MIN), 0);
  auto* fixed = static_cast<SCHEMA_FIXED_FIELD*>(record.Field("Fixed"));
  EXPECT_EQ(fixed->EffectiveMinimum(), -1.5);
  EXPECT_EQ(fixed->EffectiveMaximum(), 2.5);
  EXPECT_EQ(fixed->Value(), 0.0);
}

TEST(SchemaFactoryTest, UnknownTypesAndSubtypesAreFatal) {
  struct Case {
    uint16_t type;
    const char* text;
  };
  // 65535 also shows that the code is printed unsigned; read as a signed 16-bit number it would
  // come out as -1.
  const Case cases[] = {{22, "Unknown field type - 22"}, {65535, "Unknown field type - 65535"}};
  POOL pool(4096);
  STANDARD_SCHEMA_FACTORY* factory = new (&pool) STANDARD_SCHEMA_FACTORY(nullptr, nullptr, &pool);
  for (const Case& c : cases) {
    ODD_FIELD_INFO* info = new (&pool) ODD_FIELD_INFO(c.type);
    ExpectFatal([&] { factory->CreateField(info, nullptr); }, c.text);
    delete info;
  }
  // The type code is a known one this time, so the failure comes from the separate check on the
  // subtype, 7.
  SCHEMA_STRING_FIELD_INFO* badSubtype = new (&pool) SCHEMA_STRING_FIELD_INFO(5, 7);
  ExpectFatal([&] { factory->CreateFieldInPool(&pool, badSubtype, nullptr); },
              "Unknown string subtype - 7");
}

TEST(SchemaFactoryTest, FieldsGoToTheNamedPool) {
  POOL schema(8192);
  POOL other(8192);
  STANDARD_SCHEMA_FACTORY* factory =
      new (&schema) STANDARD_SCHEMA_FACTORY(nullptr, nullptr, &schema);
  SCHEMA_STRING_FIELD_INFO* info = new (&schema) SCHEMA_STRING_FIELD_INFO(5, 0);
  // The pool passed in wins over the factory's own, even though the factory and the descriptor
  // both live in the other one.
  SCHEMA_FIELD* inOther = factory->CreateFieldInPool(&other, info, nullptr);
  EXPECT_EQ(PoolOf(inOther), &other);
  SCHEMA_FIELD* inDefault = factory->CreateField(info, nullptr);
  EXPECT_EQ(PoolOf(inDefault), &schema);
  delete inOther;
  // Zero after the delete shows that the field gave back its memory and that creating it left
  // nothing else behind in this pool.
  EXPECT_EQ(other.Used(), 0);
}

}  // namespace
