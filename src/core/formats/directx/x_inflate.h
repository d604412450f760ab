// The compressed encoding of DirectX files ("tzip", "bzip"): after the header, the size of the
// whole inflated file (header included) as a DWORD, then blocks of at most 32 KB of inflated
// data, each a WORD with its inflated size, a WORD with its compressed size, the signature "CK"
// and a deflate stream whose dictionary is the previous block's output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cme::x {

struct InflateFault {
  std::size_t offset = 0;  // in the compressed data, counted from the end of the header
  std::string reason;
};

// Inflates `compressed` (the file after its header) into `out`. Memory grows only with what
// the blocks really inflate to, never by the sizes the file claims. On a damaged block `out`
// holds the blocks before it and the fault is returned through `fault` (false). Reports how much
// of the file it has inflated (load_progress.h), and a stop asked for ends it as a fault
// ("cancelled").
bool InflateBlocks(std::string_view compressed, std::string& out, InflateFault& fault);

}  // namespace cme::x
