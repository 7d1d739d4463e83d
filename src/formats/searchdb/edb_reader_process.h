#pragma once
// The ESE reader program (glintra3-edb-reader) as a child process: found beside the running
// program, started as a process image of its own (fork and at once exec, nothing of this
// process's libraries run in the child), tied to its parent's life, and read through the
// bounded wire form of edb_wire.

#include <QString>

namespace glintra {

inline constexpr char kEdbReaderName[] = "glintra3-edb-reader";

// The reader program for the running one: beside it, in the installed prefix's program
// folder for helpers, or in the build tree for a program that runs from it. Empty when none.
QString edbReaderPath();

} // namespace glintra
