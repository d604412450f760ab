// The textures of an exported model, copied beside it: the exported file names each texture as
// the model does, relative to the file, so the images must be where the file is read from.
#pragma once

#include <string>
#include <vector>

#include "core/scene/model.h"

namespace cme {

// Copies each image the model's materials name, as it is found from `textureFolder` (the
// model's own folder, the lookup the views load textures by), beside `exportFile` under the
// name the model gives it. An image already there (the same file, or equal bytes) is left as it
// is, and so is a different file of that name, which is never overwritten: a note says so.
// Images that are not found are passed over. Appends a note per image copied or not copied.
void CopyTexturesBeside(const Model& model, const std::string& textureFolder,
                        const std::string& exportFile, std::vector<std::string>& notes);

}  // namespace cme
