// The readable source form of a compiled schema and its compiler to the KRZ2 layout, so that
// test schemas and sample data are written as text and built by our own code.
#pragma once

#include <string>

// One field per line:
//
//   KIND NAME [KEY=VALUE ...]     # a comment runs to the end of the line
//   member ENTRY [end=N]
//
// A line that starts in column 0 begins a new entry; entries are numbered 0, 1, ... in order.
// A more deeply indented line is an inline child (element, child or member) of the nearest line
// above it with less indentation. NAME and VALUE are words without blanks, or texts in double
// quotes with \" and \\ inside ("" is the empty name). Numbers are decimal or 0x hexadecimal.
//
//   KIND (entry code)                         keys
//   string 0, text 1, alpha 2, alnum 3,       max (length), biu
//   alphadash 4, id 5, digits 6
//   masked 10                                 mask, maskflag, biu
//   filename 11, dirname 12                   max (length), mustexist, overwrite, biu
//   byte 20, short 21, long 22                min, max (each sets its range flag), biu
//   float 25, fixed 26                        places, min, max, biu
//   bool 30, date 31, time 32, datetime 33    biu
//   memo 40                                   size, linelen, lines, biu
//   blob 41                                   size, biu
//   array 50, listarray 58                    count, keep; one element line below
//   list 51, or 52 when rows is given         rows; one element line below
//   link 53, aggregate 54, table 55           child lines below
//   union 56                                  member lines below
//   member 57                                 the entry number in place of the name
//
// Every kind with a flags byte also takes flags (the byte written as given, in place of the one
// made from the keys); every kind with an end word takes end (written in place of 0); arrays,
// lists, groups and unions take n (the count written in place of the number of lines below).
// A KIND may also be given as an entry code number; a code the interpreter does not know is
// written with its name only. The structure is not checked, so that faulty files can be written
// on purpose.
//
// Layout written: the 12-byte header, the entry-offset table at offset 12, then the entries in
// order. Answers false, with a message naming the line, when the source cannot be compiled.
bool CompileKrz2Source(const std::string& source, std::string& bytes, std::string& error);
