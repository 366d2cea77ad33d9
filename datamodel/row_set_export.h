// The mark that exports a row-set list data source member from the libraries that carry it; the
// rest of the data model stays hidden inside each library.
#pragma once

#if defined(__GNUC__)
#define NTDS_ROW_SET_EXPORT __attribute__((visibility("default")))
#else
#define NTDS_ROW_SET_EXPORT
#endif
