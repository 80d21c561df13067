// A small process between a program and its starter that ends the program's whole tree with it.
// Forked from the starter, it becomes a child subreaper, forks the program and stays its parent:
// every descendant that loses its own parent, a daemon that started a new session included, is
// handed to it rather than to init. When the starter closes the control pipe (or dies) it kills
// every process still below it, reaps them and exits.
//
// The supervisor runs in a fork of a process that may have had other threads, so its side uses
// only async-signal-safe system calls and memory prepared before the fork.
#pragma once

#include <cstdint>

#include <sys/types.h>

namespace corvane::Detail::DescendantSupervisor {

// What the supervisor tells its starter over the status pipe, one record per write.
struct Record {
  enum Kind : std::int32_t { started = 1, failed = 2, exited = 3 };
  std::int32_t kind = 0;
  // started: the program's process id; failed: the errno of the failed start; exited: the
  // waitid code (CLD_EXITED, CLD_KILLED, CLD_DUMPED).
  std::int32_t value = 0;
  // exited: the exit status or the signal number.
  std::int32_t status = 0;
};

// Everything the supervisor needs, prepared before the fork.
struct Launch {
  const char* path = nullptr;
  char* const* arguments = nullptr;    // null-terminated
  char* const* environment = nullptr;  // null-terminated
  const char* currentDirectory = nullptr;
  int outputDescriptor = -1;
  int errorDescriptor = -1;
  bool inheritStandardInput = false;
  bool newProcessGroup = true;
  // Read end: a byte is a signal number to send to the program's group and to every process
  // handed to the supervisor; end of file ends everything.
  int controlDescriptor = -1;
  // Write end: the records.
  int statusDescriptor = -1;
};

// The supervisor's whole life, in the forked child: starts the program (reporting `started` or
// `failed`), reports `exited` when the program ends without reaping it (its process id and the
// group it leads stay reserved), and on the control pipe's end kills and reaps every process
// below it, then exits.
[[noreturn]] void run(const Launch& launch);

}  // namespace corvane::Detail::DescendantSupervisor
