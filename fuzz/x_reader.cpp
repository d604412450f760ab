// Fuzzes the complete DirectX reader (text, binary and compressed), and the writer and the
// strict reader on whatever it made of the input: every read must end, with or without a
// message, in a model that can be written and read back without touching memory it does not
// own (the sanitizers watch).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/formats/directx/x_reader.h"
#include "core/formats/xsi/model_reader.h"
#include "core/formats/xsi/xsi_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  cme::Model model;
  cme::ImportReport report;
  // Texture names come from the input: never open them.
  const cme::LoadResult r = cme::ReadXData(bytes, "fuzz.x", model, report, "", false);
  if (r.status == cme::LoadStatus::NotValid) return 0;
  for (const cme::ImportNote& note : report.notes) (void)cme::FormatNote(note);
  const std::string written = cme::XsiText(model);
  cme::Model again;
  cme::ReadModelText(written, "fuzz.xsi", again, "", false);
  return 0;
}
