// The row-set list data source's exported members: opening and closing through the host's
// operations, and the walk over the row set's rows.
#include "datamodel/base_row_set_list_data_source.h"

int16_t BASE_ROW_SET_LIST_DATA_SOURCE::OpenList(const char* name) {
  if (OpenByName(name) < 0) return -1;
  AfterOpen();
  return 0;
}

int16_t BASE_ROW_SET_LIST_DATA_SOURCE::CloseList() { return Close(); }

int16_t BASE_ROW_SET_LIST_DATA_SOURCE::GetData(char* buffer, uint16_t size) {
  // Past the end the row set is not asked again: a host's set may not be readable there.
  if (positionState_ < 0) return -3;
  if (rowSet_ == nullptr || rowSet_->CheckCurrentRow() < 0) return -1;
  ROW_SET_ROW_OBJECT* row = rowSet_->GetRowObject();
  if (row == nullptr || row->ReadColumn(column_, buffer, size) < 0) return -1;
  positionState_ = rowSet_->Advance();
  return 0;
}

int16_t BASE_ROW_SET_LIST_DATA_SOURCE::Rewind() {
  if (rowSet_ == nullptr) {
    positionState_ = -1;
    return -1;
  }
  rowSet_->Restart();
  const int16_t position = rowSet_->CheckPosition();
  positionState_ = position == 0 ? 0 : -1;
  return position;
}

int16_t BASE_ROW_SET_LIST_DATA_SOURCE::GetProperty(const char* /*name*/, char* /*buffer*/,
                                                   uint16_t /*size*/) {
  return -1;
}
