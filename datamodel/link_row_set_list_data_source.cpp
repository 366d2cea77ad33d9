// The linked row list's exported member: the current row's "Refresh" property.
#include "datamodel/link_row_set_list_data_source.h"

#include "foundation/bounded_text.h"
#include "foundation/text_utilities.h"

int16_t LINK_ROW_SET_LIST_DATA_SOURCE::GetProperty(const char* name, char* buffer,
                                                   uint16_t size) {
  // The index comes from the host: one outside its list is no current row, never a read past it.
  if (currentRow_ < 0 || rows_ == nullptr || currentRow_ >= rowCount_) return -1;
  const LINK_ROW_SET_ROW_RECORD* row = rows_[currentRow_];
  if (row != nullptr && EqualsIgnoringCase(name, "Refresh")) {
    CopyToOutput(buffer, size, row->refresh != 0 ? "1" : "0");
  }
  return -1;
}
