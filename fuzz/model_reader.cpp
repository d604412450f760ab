// Fuzzes the model reader, and the writer and reader again on whatever the reader made of the
// input: every load must end, with or without a message, in a model that can be written and read
// back without touching memory it does not own (the sanitizers watch).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/formats/xsi/model_reader.h"
#include "core/formats/xsi/xsi_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  cme::Model model;
  // Texture names come from the input: never open them.
  const cme::LoadResult r = cme::ReadModelText(text, "fuzz.x", model, "", false);
  if (r.status == cme::LoadStatus::NotValid) return 0;
  const std::string written = cme::XsiText(model);
  cme::Model again;
  cme::ReadModelText(written, "fuzz.xsi", again, "", false);
  return 0;
}
