// The commands of ntdsdata, the developer tool that writes and reads the system's data files
// through the system's own classes. Each command gets the arguments after its own name and
// answers the process exit code: 0 done, 2 bad input (with a message on standard error).
#pragma once

int RunIdxCommand(int argc, char** argv);       // idx build | idx dump
int RunStoreCommand(int argc, char** argv);     // store build | store dump
int RunXmlCheckCommand(int argc, char** argv);  // xmlcheck FILE
int RunKrzCommand(int argc, char** argv);       // krz build | krz dump
