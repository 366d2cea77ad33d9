/* For C++ hosts that read rows of their own through the row-set list data sources that
 * libvelmora.so, libtinsark.so and libkorvane.so export, the same six members with the same
 * behaviour in each: BASE_ROW_SET_LIST_DATA_SOURCE::OpenList, CloseList, GetData, Rewind and
 * GetProperty, and LINK_ROW_SET_LIST_DATA_SOURCE::GetProperty. The libraries never create these
 * objects: the host derives its data source from one of the classes, implements ROW_SET and
 * ROW_SET_ROW_OBJECT for its rows, and calls the members on its own objects.
 *
 * Hosts compile with this directory and the source root on their include path, and link one of
 * the libraries (or bind the members' symbol names with dlsym); the classes' constructors,
 * destructors and virtual tables are the host's own, nothing else is needed from a library.
 * The libraries keep no pointer to a host object after a call returns. One caller thread at a
 * time. */
#ifndef NTDS_ROW_SET_H
#define NTDS_ROW_SET_H

#ifndef __cplusplus
#error "ntds_row_set.h is for C++ hosts"
#endif

#include "datamodel/base_row_set_list_data_source.h"
#include "datamodel/link_row_set_list_data_source.h"
#include "datamodel/row_set.h"
#include "datamodel/row_set_row_object.h"

#endif /* NTDS_ROW_SET_H */
