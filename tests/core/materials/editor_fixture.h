// A small textured model and fake ports shared by the material-editor tests.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/edit/data_handler.h"
#include "core/materials/fake_ports.h"
#include "core/materials/material_editor.h"
#include "core/materials/test_textures.h"
#include "core/scene/frame_cursor.h"

namespace cme {

// The root with one child mesh "box": two quads sharing the corner coordinates 1 and 2 over a
// 64 by 64 texture, the mesh using materials 0 and 2 of three, face 0 on slot 0, face 1 on slot 1.
class EditorFixture {
 public:
  EditorFixture() : editor(messages, colors, textures) {
    for (int i = 0; i < 3; ++i) doc.materials.emplace_back();
    doc.materials[0].hasTexture = true;
    doc.materials[0].textureFile = "textures/crate.tga";
    doc.materials[0].texture = MakeTexture(64, 64, [](int x, int y) {
      return Texel{static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4), 40, 255};
    });
    doc.materials[0].alpha = 0.2f;
    doc.materials[0].ambient = {1.0f, 0.5f, 0.0f};
    doc.materials[2].power = 0.5f;

    Frame box("box");
    box.hasMesh = box.hasMaterialList = box.hasTextureCoords = true;
    box.vertices.resize(6);
    box.faces = {FaceP{0, 1, 2, 3}, FaceP{1, 4, 5, 2}};
    box.materialList.materials = {0, 2};
    box.materialList.faceIndexes = {0, 1};
    box.textureCoords.textureCoords = {{0.0f, 1.0f}, {0.5f, 0.25f}, {0.5f, 0.0f},
                                       {0.0f, 0.0f}, {1.0f, 1.0f},  {1.0f, 0.0f}};
    box.textureCoords.textureFaces = {FaceP{0, 1, 2, 3}, FaceP{1, 4, 5, 2}};
    doc.root.children.push_back(box);
    RefreshFrameAddresses(doc.root);
  }

  Frame& box() { return doc.root.children[0]; }
  // Edit on a mesh material node: the mesh's list, showing slot `slot`.
  void openMesh(int slot = 0) {
    box().materialList.currentSlot = slot;
    editor.Open(doc, box());
    editor.ShowMaterial();
  }
  // Edit on "Materials" or a material node: the model window's temporary frame listing every
  // material, showing material `first`.
  void openAllMaterials(DataHandler& model, int first = 0) {
    temporary = Frame();
    for (int i = 0; i < static_cast<int>(model.materials.size()); ++i)
      temporary.materialList.materials.push_back(i);
    temporary.materialList.currentSlot = first;
    editor.Open(model, temporary);
    editor.ShowMaterial();
  }
  template <class Record>
  const Record* lastRecord() {
    if (doc.undoPos < 0) return nullptr;
    return std::get_if<Record>(&doc.undoList[static_cast<std::size_t>(doc.undoPos)].record);
  }

  DataHandler doc;
  FakeMessages messages;
  FakeColors colors;
  FakeTextures textures;
  MaterialEditor editor;
  Frame temporary;
};

}  // namespace cme
