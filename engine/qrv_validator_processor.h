// QRV_VALIDATOR_PROCESSOR: what a validation run needs to judge one record (the in-memory record
// of the compiled schema, the menu and rule-number indexes, the check runners) and its checks.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "datamodel/as_text_reader.h"
#include "datamodel/krz2_defined_mem_dm_schema.h"
#include "datamodel/schema_repeating_field.h"
#include "engine/qrv_aggregate_checks_runner.h"
#include "engine/qrv_message_processor.h"
#include "engine/qrv_warning_checks_runner.h"
#include "foundation/message_handler.h"
#include "foundation/pool.h"
#include "foundation/sxref.h"

class QRV_SCHEMA_MESSAGE_HANDLER;

// INMENU.IDX (data directory), one entry per field that takes menu values:
//
//   key                              value
//   field path (plain field)         ""
//   field name within a list row     "list" in any case, one separator, the list field's name
//
// MaxListSize.csv (data directory, optional), no header, a line per list:
//
//   column 0   field path of a list or list-array
//   column 1   the most rows it may hold, decimal
//
// Keys, values and columns are read into 256-byte buffers. The limits are read once, when the
// processor is made, and the menu index at the first record; both are applied to every record.
//
// A processor that lies in a pool gives back its heap memory (the record's pool, the containers of
// the limits, the menu checks and the per-run caches) when that pool drops it without its
// destructor, as at the library's unload with a run left open: every heap member it gains goes
// into ReleaseHeap as well.
class QRV_VALIDATOR_PROCESSOR : public NEW_VIA_POOL, private POOL_HEAP_OWNER {
 public:
  static constexpr const char* kMenuMessage = "Value is not a valid menu option";
  static constexpr const char* kListSizeMessage = "Too many items";

  // Made in the run's pool after the stores and the complaint handler, none of which it owns.
  // Loads NTDS.KRZ with NTDS.IDX into a pool of its own, opens ASTEXT.IDX, INMENU.IDX and
  // RULEID.IDX from DataPath and makes the warning checks (with the rule files) and the
  // aggregate checks; a missing or damaged file ends the process. The complaint handler (or
  // none) gets the warning checks' country context.
  QRV_VALIDATOR_PROCESSOR(QRV_MESSAGE_PROCESSOR* recordStore, QRV_MESSAGE_PROCESSOR* aggregateStore,
                          QRV_SCHEMA_MESSAGE_HANDLER* complaintHandler);
  ~QRV_VALIDATOR_PROCESSOR() override;
  QRV_VALIDATOR_PROCESSOR(const QRV_VALIDATOR_PROCESSOR&) = delete;
  QRV_VALIDATOR_PROCESSOR& operator=(const QRV_VALIDATOR_PROCESSOR&) = delete;

  // Every check of the current record, always in this order: its read complaints mapped, menu
  // values, the warning checks, list sizes, the aggregate checks (which do nothing unless
  // active). 0.
  int16_t ValidateRecord(int32_t recordNumber);
  // The record's countries into the country context, then the complaints kept while it was read
  // mapped into messages: the first step of ValidateRecord, and all a run does for a record that
  // ended in a read or XML error.
  void MapReadComplaints();
  // The coding edition of the file being read (two letters; "CA" is the Canadian edition,
  // anything else the US one), kept for the warning checks.
  void SetCodingEdition(const char* edition);
  const char* CodingEdition() const { return codingEdition_; }

  // Each coded field holds a value with a display text: 0, or -1 after a message, whose number
  // is RULEID.IDX's for the INMENU.IDX key (0 when it has none).
  int16_t CheckMenuValues();
  // Each list of MaxListSize.csv holds at most its rows: 0, or -1 after a message or a line to
  // the library's handler.
  int16_t CheckListSizes();
  int16_t CheckListSize(SCHEMA_REPEATING_FIELD* list, const char* path, uint32_t maximum);

  KRZ2_DEFINED_MEM_DM_SCHEMA_WITH_ASTEXT* Record() const { return record_; }
  QRV_WARNING_CHECKS_RUNNER* WarningChecks() const { return warningChecks_; }
  QRV_AGGREGATE_CHECKS_RUNNER* AggregateChecks() const { return aggregateChecks_; }
  QRV_MESSAGE_PROCESSOR* RecordStore() const { return recordStore_; }

 private:
  struct LIST_LIMIT {
    char path[256];
    uint32_t maximum;
    // The list or list-array of the path, or none.
    SCHEMA_REPEATING_FIELD* list;
  };
  // One entry of INMENU.IDX, in its key order.
  struct MENU_CHECK {
    std::string ruleKey;
    // The messages' tag, "list[].key" for a field of a list's rows.
    std::string path;
    SCHEMA_FIELD* field = nullptr;
    SCHEMA_REPEATING_FIELD* list = nullptr;
  };
  static constexpr size_t kMaxKnownDisplayTexts = 4096;

  void LoadListLimits();
  void LoadMenuChecks();
  int16_t CheckMenuEntry(size_t index);
  bool HasDisplayText(size_t index, SCHEMA_FIELD* field);
  // The record's "AsText" property of the field is found.
  bool LookUpDisplayText(SCHEMA_FIELD* field);
  void ReportMenuValue(const char* path, const char* ruleKey);
  // The record's pool whole (the record and its display-text reader with it) and the blocks of
  // the containers; the objects in the run's pool are that pool's to give back.
  void ReleaseHeap() override;

  QRV_MESSAGE_PROCESSOR* recordStore_;
  QRV_MESSAGE_PROCESSOR* aggregateStore_;
  QRV_SCHEMA_MESSAGE_HANDLER* complaintHandler_;
  AS_TEXT_READER* displayTexts_ = nullptr;
  POOL* recordPool_ = nullptr;
  KRZ2_DEFINED_MEM_DM_SCHEMA_WITH_ASTEXT* record_ = nullptr;
  SXREF* menuIndex_ = nullptr;
  QRV_WARNING_CHECKS_RUNNER* warningChecks_ = nullptr;
  QRV_AGGREGATE_CHECKS_RUNNER* aggregateChecks_ = nullptr;
  SXREF* ruleNumbers_ = nullptr;
  char codingEdition_[3] = "";
  char listLimitsPath_[kEngineFilePathSize] = "";
  bool listLimitsFound_ = false;
  std::vector<LIST_LIMIT> listLimits_;
  bool menuChecksLoaded_ = false;
  std::vector<MENU_CHECK> menuChecks_;
  // Whether a value of a menu check has a display text: by the check's index and the integer
  // value, or by "check index:value text".
  std::unordered_map<uint64_t, bool> integerDisplayTextFound_;
  std::unordered_map<std::string, bool> displayTextFound_;
};
