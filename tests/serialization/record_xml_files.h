// Helpers of the record XML tests: a field saved as the save command saves it, the temporary
// files left behind, and expat's verdict on a document.
#pragma once

#include <dirent.h>
#include <expat.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "datamodel/schema_field.h"
#include "foundation/pool.h"
#include "foundation/xml_writer.h"
#include "serialization/mem_dm_to_xml.h"
#include "tests/support/scratch_directory.h"

inline constexpr const char* kRecordXmlFile = "REC.XML";

// The declaration with standalone="yes", then the field through MEM_DM_TO_XML on an XML writer
// that escapes white space in attributes; the file's bytes.
inline std::string SaveRecordXml(SCHEMA_FIELD* field, int16_t ignoreBlanks = 1,
                                 int16_t lineBreaks = 1) {
  POOL pool(8192);
  XML_WRITER* xml = new (&pool) XML_WRITER(kRecordXmlFile, true);
  xml->SetNewlineFlag(lineBreaks);
  xml->WriteXmlDeclaration(true);
  MEM_DM_TO_XML* writer = new (&pool) MEM_DM_TO_XML(xml);
  writer->SetIgnoreBlanks(ignoreBlanks);
  writer->Write(field);
  delete writer;
  delete xml;
  EXPECT_EQ(pool.Used(), 0);
  return ScratchDirectory::ReadFile(kRecordXmlFile);
}

// The temporary files in the current directory.
inline std::vector<std::string> TemporaryFiles() {
  std::vector<std::string> names;
  DIR* directory = opendir(".");
  if (directory == nullptr) return names;
  while (const dirent* entry = readdir(directory)) {
    if (std::strncmp(entry->d_name, "TMP", 3) == 0) names.push_back(entry->d_name);
  }
  closedir(directory);
  return names;
}

// The document must be well-formed for expat; a failure shows where.
inline void ExpectExpatParses(const std::string& document) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  const bool ok =
      XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
  EXPECT_TRUE(ok) << XML_ErrorString(XML_GetErrorCode(parser)) << " at line "
                  << XML_GetCurrentLineNumber(parser) << " in\n"
                  << document.substr(0, 2000);
  XML_ParserFree(parser);
}
