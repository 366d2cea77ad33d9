// QRV_SCHEMA_MESSAGE_HANDLER: the run's read-complaint handler. It keeps the "field;complaint"
// texts of the record being read and maps them through RULEID.IDX into record messages.
#pragma once

#include <cstdint>

#include "engine/country_context.h"
#include "engine/qrv_message_processor.h"
#include "engine/qrv_temporary_file.h"
#include "foundation/bin_cache.h"
#include "foundation/message_handler.h"
#include "foundation/sxref.h"

// RULEID.IDX (data directory), a string cross reference:
//
//   key                    value
//   field name             the rule's message number in decimal, optionally ":" and the text
//                          to show ("8701:Invalid value")
//   field name ":Field"    the tag to file the field's messages under
//
// Values are read into 256-byte buffers.
//
// A complaint is mapped only once the countries of its own record are in the country context:
// the texts are kept, in order, until the record processor, having loaded that record's
// countries, calls MapPendingComplaints, before any other check of the record (and also when the
// record ends in an XML error, with the countries read so far). They wait in a temporary file,
// one entry per complaint:
//
//   offset  size  meaning
//   0       2     n, the length of the text, little-endian
//   2       n     the text as written, without a terminating zero
class QRV_SCHEMA_MESSAGE_HANDLER : public BASE_MESSAGE_HANDLER {
 public:
  static constexpr uint16_t kRuleValueSize = 256;

  // Made in the run's pool after the record store, which it files messages in (not owned).
  // RULEID.IDX is opened from DataPath (a missing or damaged one ends the process) and the
  // waiting file made in TempPath. No country context until the warning checks runner gives one.
  explicit QRV_SCHEMA_MESSAGE_HANDLER(QRV_MESSAGE_PROCESSOR* recordStore);
  ~QRV_SCHEMA_MESSAGE_HANDLER() override;

  // A text holding ";" is a complaint, kept for mapping (at most kMaxMessageText characters); any
  // other text, indentation included, is dropped.
  void Write(const char* text) override;
  // Maps the kept complaints in the order they came, with the countries the context holds now;
  // none is kept afterwards.
  void MapPendingComplaints();
  uint32_t PendingComplaints() const { return pendingCount_; }

  // The warning checks runner's context for the rest of the run, or none (null).
  void SetCountryContext(COUNTRY_CONTEXT* context) { countries_ = context; }
  COUNTRY_CONTEXT* CountryContext() const { return countries_; }

  // Where the XML record reader writes its own lines (read, parse and element errors, attribute
  // warnings): they are counted and dropped, so that none becomes a record message, not even one
  // whose quoted value holds ";". Only the populater writes to the handler itself.
  MESSAGE_HANDLER* ReaderLines() { return &readerLines_; }

  // -1 drop the complaint, 0 file it with its number, 1 raise the number (changed in place) from
  // MESSAGES.IDX. Without a country context, 0.
  int16_t ApplyCountryRules(uint32_t& messageNumber) const;
  // The Canadian edition's numbers: 1 raised as newNumber, -2 dropped, 0 unchanged.
  static int16_t RemapCanadianCodes(uint32_t number, uint32_t& newNumber);
  // -2 for the numbers dropped for a Canadian home or incident country, else 0.
  static int16_t DropHomeCanada(uint32_t number);
  static int16_t DropIncidentCanada(uint32_t number);

 private:
  void KeepComplaint(const char* text, uint16_t length);
  void MapComplaint(const char* text);

  QRV_MESSAGE_PROCESSOR* recordStore_;
  SXREF* ruleNumbers_;
  COUNTRY_CONTEXT* countries_ = nullptr;
  NO_MESSAGE_HANDLER readerLines_;
  QRV_TEMPORARY_FILE* pendingFile_;
  BIN_CACHE* pending_;
  uint32_t pendingCount_ = 0;
};
