// The read-complaint handler: complaints kept until their record's countries are loaded, mapped
// through RULEID.IDX into record messages, the Canadian remapping and drops, the reader's own
// lines, and the level filter.
#include "engine/qrv_schema_message_handler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/field_status_store.h"
#include "engine/qrv_mem_dm_populater.h"
#include "foundation/bounded_text.h"
#include "tests/engine/engine_data_files.h"
#include "tests/engine/engine_test_fixture.h"

namespace {

using TEXTS = std::vector<std::string>;

// The rule numbers of the tests; MESSAGES.IDX is the sample directory's.
const TEXT_PAIRS kRuleNumbers = {
    {"DiagnosisIcd10", "8701:Invalid ICD-10 diagnosis code"},
    {"DiagnosisIcd10:Field", "DiagnosesIcd10[].DiagnosisIcd10"},
    {"HospitalProcedureIcd10", "8801:Invalid procedure code"},
    {"PrimaryECodeIcd10", "8901:Invalid external cause code"},
    {"AdditionalECodeIcd10", "9101:Invalid additional external cause code"},
    {"PlaceOfInjuryCode", "9001:Invalid place of injury"},
    {"HomeState", "201:Invalid value (US only)"},
    {"IncidentCity", "2401:Invalid value (US only)"},
    {"EdArrivalTime", "4101"},
    {"Comment", "Free text"},
    {"EmptyText", "1501:"},
};

constexpr const char* kCountrySource = R"(
table Rec
  alpha HomeCountry max=2 biu=1
  alpha IncidentCountry max=2 biu=1
  byte Flag
)";

class ComplaintMappingTest : public ENGINE_TEST {
 protected:
  ComplaintMappingTest() {
    const std::string data = Scratch().File("data");
    CopySampleData(data);
    WriteCrossReference(data + "/RULEID.IDX", kRuleNumbers, false);
    UseDataDirectory(data);
  }

  // A store of the level and its handler, with a context of the countries when countries is
  // set; the texts are written and mapped, and the messages answered.
  TEXTS Map(const TEXTS& texts, const COUNTRY_CONTEXT* countries, uint16_t level = 4) {
    QRV_MESSAGE_PROCESSOR* store = new (SessionPool) QRV_MESSAGE_PROCESSOR(level);
    QRV_SCHEMA_MESSAGE_HANDLER* handler = new (SessionPool) QRV_SCHEMA_MESSAGE_HANDLER(store);
    COUNTRY_CONTEXT context{};
    if (countries != nullptr) {
      context = *countries;
      handler->SetCountryContext(&context);
    }
    for (const std::string& text : texts) handler->Write(text.c_str());
    handler->MapPendingComplaints();
    const TEXTS messages = StoredMessages(store);
    delete handler;
    delete store;
    return messages;
  }
};

COUNTRY_CONTEXT Countries(const char* edition, const char* home, const char* incident) {
  COUNTRY_CONTEXT context;
  context.InitCountryContext();
  if (edition != nullptr) context.SetCodingEdition(edition);
  CopyBounded(context.homeCountry, home, kCountryCodeSize - 1);
  CopyBounded(context.incidentCountry, incident, kCountryCodeSize - 1);
  return context;
}

TEST_F(ComplaintMappingTest, ComplaintsBecomeMessagesByTheirFieldsRules) {
  struct CASE {
    const char* edition;
    const char* home;
    const char* incident;
    const char* complaint;
    TEXTS messages;
  };
  const CASE cases[] = {
      // Number, rule text and the field's own tag.
      {"US", "US", "US", "DiagnosisIcd10;Invalid Value",
       {"1|8701|DiagnosesIcd10[].DiagnosisIcd10|Invalid ICD-10 diagnosis code"}},
      {"US", "US", "US", "DiagnosisIcd10;Time out of range",
       {"1|8702|DiagnosesIcd10[].DiagnosisIcd10|Time out of range"}},
      // The Canadian edition raises its own numbers from MESSAGES.IDX, and judges no place of
      // occurrence.
      {"CA", "US", "US", "DiagnosisIcd10;Invalid Value",
       {"1|8705|DiagnosesIcd10[].DiagnosisIcd10|Invalid value (ICD-10-CA)"}},
      {"ca", "US", "US", "HospitalProcedureIcd10;Invalid Value",
       {"1|8805|HospitalProcedures[].HospitalProcedureIcd10|Invalid value (ICD-10-CA)"}},
      {"CA", "US", "US", "PrimaryECodeIcd10;Invalid Value",
       {"1|8906|PrimaryECodeIcd10|Invalid value (ICD-10-CA)"}},
      {"CA", "US", "US", "AdditionalECodeIcd10;Invalid Value",
       {"1|9104|AdditionalECodeIcd10|Invalid value (ICD-10-CA)"}},
      {"CA", "US", "US", "PlaceOfInjuryCode;Invalid Value", {}},
      {"US", "US", "US", "PlaceOfInjuryCode;Invalid Value",
       {"1|9001|PlaceOfInjuryCode|Invalid place of injury"}},
      {"CA", "US", "US", "DiagnosisIcd10;Time out of range",
       {"1|8702|DiagnosesIcd10[].DiagnosisIcd10|Time out of range"}},
      // Canadian countries drop the United States' own state, county and city rules.
      {"US", "ca", "US", "HomeState;Invalid Value", {}},
      {"US", "US", "CA", "HomeState;Invalid Value", {"1|201|HomeState|Invalid value (US only)"}},
      {"US", "US", "Ca", "IncidentCity;Invalid Value", {}},
      {"US", "CA", "US", "IncidentCity;Invalid Value",
       {"1|2401|IncidentCity|Invalid value (US only)"}},
      {"CA", "CA", "US", "HomeState;Invalid Value", {}},
      // Entries without a rule text, without a number, with an empty text, and no entry.
      {"US", "US", "US", "EdArrivalTime;Invalid Value", {"1|4101|EdArrivalTime|Invalid Value"}},
      {"US", "US", "US", "EdArrivalTime;Time out of range",
       {"1|4102|EdArrivalTime|Time out of range"}},
      {"US", "US", "US", "Comment;Data truncated", {"1|0|Comment|Data truncated"}},
      {"US", "US", "US", "EmptyText;Invalid Value", {"1|1501|EmptyText|"}},
      {"US", "US", "US", "Nope;Unknown tag name (Nope)", {"1|0|Nope|Unknown tag name (Nope)"}},
      {"US", "US", "US", "Nope;Time out of range", {"1|1|Nope|Time out of range"}},
      {"US", "US", "US", "Nope;time out of range", {"1|0|Nope|time out of range"}},
      // Split at the first semicolon only.
      {"US", "US", "US", "Flag;Unknown attribute (x=a;b)", {"1|0|Flag|Unknown attribute (x=a;b)"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::string(c.edition) + "/" + c.home + "/" + c.incident + " " + c.complaint);
    const COUNTRY_CONTEXT countries = Countries(c.edition, c.home, c.incident);
    EXPECT_EQ(Map({c.complaint}, &countries), c.messages);
  }
}

TEST_F(ComplaintMappingTest, WithoutACountryContextNothingIsRemappedOrDropped) {
  EXPECT_EQ(Map({"DiagnosisIcd10;Invalid Value", "PlaceOfInjuryCode;Invalid Value"}, nullptr),
            (TEXTS{"1|8701|DiagnosesIcd10[].DiagnosisIcd10|Invalid ICD-10 diagnosis code",
                   "1|9001|PlaceOfInjuryCode|Invalid place of injury"}));
  // An empty context (no record checked yet) is the United States'.
  COUNTRY_CONTEXT empty;
  empty.InitCountryContext();
  EXPECT_EQ(Map({"HomeState;Invalid Value"}, &empty),
            (TEXTS{"1|201|HomeState|Invalid value (US only)"}));
}

TEST_F(ComplaintMappingTest, TextsWithoutASemicolonAndTheReadersLinesBecomeNoMessage) {
  QRV_MESSAGE_PROCESSOR* store = new (SessionPool) QRV_MESSAGE_PROCESSOR(4);
  QRV_SCHEMA_MESSAGE_HANDLER* handler = new (SessionPool) QRV_SCHEMA_MESSAGE_HANDLER(store);
  handler->Write("");
  handler->Write(nullptr);
  handler->Error("Error (line %ld): Error starting field %s\n", 3L, "Foo");
  handler->IncreaseIndent();
  handler->Error("%s", "no semicolon");
  EXPECT_EQ(handler->PendingComplaints(), 0u);
  handler->ResetIndent();
  // The reader's lines go elsewhere: its attribute warning quotes a value that may hold ";".
  MESSAGE_HANDLER* reader = handler->ReaderLines();
  reader->Warning("Warning (line %ld): Unknown attribute/value (%s=%s) - ignored\n", 2L, "biu",
                  "a;b");
  reader->Error("Error parsing XML(line %ld): [%ld] %s\n", 4L, 7L, "mismatched tag");
  EXPECT_EQ(reader->Warnings(), 1);
  EXPECT_EQ(reader->Errors(), 1);
  // A complaint is judged as formatting leaves it: a semicolon behind the first 1,023
  // characters does not count.
  handler->Write((std::string(1100, 'x') + ";late").c_str());
  EXPECT_EQ(handler->PendingComplaints(), 0u);
  handler->MapPendingComplaints();
  EXPECT_EQ(store->Total(), 0u);
  delete handler;
  delete store;
}

TEST_F(ComplaintMappingTest, LevelZeroDropsMappedComplaints) {
  const COUNTRY_CONTEXT us = Countries("US", "US", "US");
  const COUNTRY_CONTEXT ca = Countries("CA", "US", "US");
  EXPECT_EQ(Map({"DiagnosisIcd10;Invalid Value"}, &us, 0), TEXTS{});
  EXPECT_EQ(Map({"DiagnosisIcd10;Invalid Value"}, &ca, 0), TEXTS{});
  EXPECT_EQ(Map({"DiagnosisIcd10;Invalid Value"}, &us, 1).size(), 1u);
}

// Two records read one after the other: each record's complaints are judged with its own
// countries, whatever the context held while they were written.
TEST_F(ComplaintMappingTest, EachRecordsComplaintsAreMappedWithItsOwnCountries) {
  ENGINE_TEST_RECORD record(kCountrySource);
  OpenFieldStatusStore(SessionPool);
  QRV_MESSAGE_PROCESSOR* store = new (SessionPool) QRV_MESSAGE_PROCESSOR(4);
  QRV_SCHEMA_MESSAGE_HANDLER* handler = new (SessionPool) QRV_SCHEMA_MESSAGE_HANDLER(store);
  QRV_MEM_DM_POPULATER* populater = new (SessionPool) QRV_MEM_DM_POPULATER(handler);
  populater->SetRoot(record->GetRootField());
  COUNTRY_CONTEXT context;
  context.InitCountryContext();
  context.SetCodingEdition("US");
  handler->SetCountryContext(&context);

  // Reads a record of a home country and two complaints, as the reader delivers them, and
  // answers what the store holds afterwards.
  const auto readRecord = [&](const char* home) {
    store->Reset();
    populater->Reset();
    BlankRecord(record.Get());
    const auto element = [&](const char* name, const char* value) {
      populater->StartField(name);
      populater->AddCharacterData(value, static_cast<int32_t>(std::strlen(value)));
      populater->EndField(name);
    };
    populater->StartField("Rec");
    element("HomeCountry", home);
    handler->Write("HomeState;Invalid Value");
    element("Flag", "x");
    element("Nope", "1");
    populater->EndField("Rec");
    // Kept, not mapped, while the record is read.
    EXPECT_EQ(store->Total(), 0u);
    EXPECT_EQ(handler->PendingComplaints(), 3u);
    context.LoadRecordCountries(record.Get());
    handler->MapPendingComplaints();
    EXPECT_EQ(handler->PendingComplaints(), 0u);
    return StoredMessages(store);
  };

  EXPECT_EQ(readRecord("CA"), (TEXTS{"1|0|Flag|Invalid Value", "1|0|Nope|Unknown tag name (Nope)"}));
  EXPECT_EQ(readRecord("US"), (TEXTS{"1|201|HomeState|Invalid value (US only)",
                                     "1|0|Flag|Invalid Value", "1|0|Nope|Unknown tag name (Nope)"}));
  EXPECT_EQ(readRecord("CA"), (TEXTS{"1|0|Flag|Invalid Value", "1|0|Nope|Unknown tag name (Nope)"}));
  delete populater;
  delete handler;
  delete store;
  CloseFieldStatusStore();
}

// More complaints than one window of the waiting file holds, each near the longest a handler
// formats, come out whole and in order.
TEST_F(ComplaintMappingTest, ManyLongComplaintsKeepTheirOrder) {
  TEXTS complaints;
  for (int i = 0; i < 300; ++i) {
    complaints.push_back("Nope;Complaint " + std::to_string(i) + " " + std::string(900, 'z'));
  }
  const TEXTS messages = Map(complaints, nullptr);
  ASSERT_EQ(messages.size(), complaints.size());
  for (size_t i = 0; i < messages.size(); ++i) {
    EXPECT_EQ(messages[i], "1|0|Nope|" + complaints[i].substr(5)) << i;
  }
}

}  // namespace
