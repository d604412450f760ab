// Running the files of a batch command on several threads, with the messages of each file
// printed together and in the order of the files, whatever order they finish in, so the output
// is the same as on one thread.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>

namespace cme::cli {

// One file's work: its messages go to the stream handed in; false when the file failed.
using BatchJob = std::function<bool(std::size_t index, std::ostream& messages)>;

// Runs jobs 0 to count - 1 on `threads` threads and prints their messages on `err`. With
// `progress`, a line on `err` counts the files done as they finish ("\r" redrawn, cleared at the
// end). Returns the number of jobs that failed.
std::size_t RunBatch(std::size_t count, int threads, const BatchJob& job, std::ostream& err,
                     bool progress);

// Whether standard error is a terminal, where a progress line is welcome.
bool StandardErrorIsTerminal();

}  // namespace cme::cli
