// The texture-coordinate view: scroll bars, zoom, status texts, drawing and dragging, the drags
// recorded and undone through the document.
#include "core/materials/tex_coord_editor.h"

#include <gtest/gtest.h>

#include "core/materials/editor_fixture.h"

namespace cme {
namespace {

// Exercises the view in two ways: some tests set up a bare view with a texture made on the spot,
// the others go through the fixture's editor, open a mesh, select a face or corner and then send
// mouse events. Results are read back from the drawn image, from the frame's coordinate list and
// from the document's undo list. The steps within a test build on one another, since selection,
// zoom, scroll offset and recorded steps carry over from one call to the next. Expected colours
// given as a ColorRef are converted here first, so that both sides of a comparison are in the
// image's pixel format.
std::uint32_t px(ColorRef c) { return PixelFromColor(c); }

TEST(TexCoordEditorScrollBars, ShowAndSizeByTheZoomedTexture) {
  struct Case {
    // The maxima are in texels, not screen pixels. With one bar the view has 256 pixels along it,
    // so 100 texels at x4 leave 100 - 256/4 = 36. With both bars each takes 16 pixels from the
    // other's direction, so 256 texels at x2 leave 256 - 240/2 = 136. An exact fit of 256 pixels
    // shows no bar.
    int width, height, zoom;
    bool horizontal, vertical;
    int horizontalMax, verticalMax;
  } cases[] = {
      {256, 256, 1, false, false, 0, 0},  {256, 256, 2, true, true, 136, 136},
      {512, 128, 1, true, false, 256, 0}, {128, 512, 1, false, true, 0, 256},
      {64, 64, 4, false, false, 0, 0},    {64, 64, 8, true, true, 34, 34},
      {100, 40, 4, true, false, 36, 0},
  };
  for (const auto& c : cases) {
    TexCoordEditor view;
    const auto texture = MakeTexture(c.width, c.height, [](int, int) { return Texel{}; });
    view.SetTexture(texture.get());
    view.viewZoom = c.zoom;
    // Both offsets start at 5, which is below every non-zero maximum in the table. A visible bar
    // therefore has no reason to change its offset, and a reset to 0 can be told from an offset
    // that was never set.
    view.scrollX = view.scrollY = 5;
    view.scrollcheck();
    const auto& bars = view.scrollBars();
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " x" << c.zoom);
    EXPECT_EQ(bars.horizontalVisible, c.horizontal);
    EXPECT_EQ(bars.verticalVisible, c.vertical);
    EXPECT_EQ(bars.cornerVisible, c.horizontal || c.vertical);
    // The maximum is compared just for a visible bar; the 0 in the table for a hidden one is a
    // filler and puts no demand on the view.
    if (c.horizontal) {
      EXPECT_EQ(bars.horizontalMax, c.horizontalMax);
    }
    if (c.vertical) {
      EXPECT_EQ(bars.verticalMax, c.verticalMax);
    }
    EXPECT_EQ(view.scrollX, c.horizontal ? 5 : 0) << "a hidden bar resets its offset";
    EXPECT_EQ(view.scrollY, c.vertical ? 5 : 0);
  }
}

TEST(TexCoordEditorZoom, DoublesUpToEightHalvesDownToOneAndKeepsScrollInRange) {
  TexCoordEditor view;
  const auto texture = MakeTexture(256, 256, [](int x, int) {
    // Red holds the texel's column, so a pixel's colour tells which column is drawn there and the
    // scroll offset can be read off the image.
    return Texel{static_cast<std::uint8_t>(x), 0, 0, 255};
  });
  view.SetTexture(texture.get());
  view.scrollcheck();
  EXPECT_EQ(view.zoomLabel(), "x1");
  view.FormZoomOut();
  EXPECT_EQ(view.viewZoom, 1);
  // The repeated x8 checks that a further step in at the limit changes nothing.
  for (const char* label : {"x2", "x4", "x8", "x8"}) {
    view.FormZoomIn();
    EXPECT_EQ(view.zoomLabel(), label);
  }
  // At x8 the view shows 30 texels of 256; the furthest scroll shows the right edge.
  EXPECT_EQ(view.scrollBars().horizontalMax, 226);
  view.HorizontalChange(226);
  // Column 226 is 0xE2 in the red byte. Pixels 0 to 7 show it, and pixel 8 starts column 227,
  // which is 0xE3.
  EXPECT_EQ(view.view().at(0, 0), 0xFFE20000u);
  EXPECT_EQ(view.view().at(7, 0), 0xFFE20000u) << "one texel is eight pixels wide";
  EXPECT_EQ(view.view().at(8, 0), 0xFFE30000u);
  // Each bar keeps its position within its new range.
  for (const int expected : {196, 136, 0, 0}) {
    view.FormZoomOut();
    EXPECT_EQ(view.scrollX, expected);
  }
  EXPECT_EQ(view.zoomLabel(), "x1");
  EXPECT_EQ(view.scrollX, 0);
}

TEST(TexCoordEditorZoom, ZoomingOutBelowTheViewClearsWhatTheTextureNoLongerCovers) {
  TexCoordEditor view;
  const auto texture = MakeTexture(64, 64, [](int, int) { return Texel{0, 0, 0, 255}; });
  view.SetTexture(texture.get());
  // Two steps lead to x4, where 64 texels fill the 256 pixels exactly. After one step back the
  // texture covers pixels 0 to 127, so pixel 128 must be painted over or it would keep the black
  // of the larger drawing.
  view.FormZoomIn();
  view.FormZoomIn();
  EXPECT_EQ(view.view().at(255, 255), 0xFF000000u);
  view.FormZoomOut();
  EXPECT_EQ(view.view().at(127, 127), 0xFF000000u);
  EXPECT_EQ(view.view().at(128, 128), px(view.backgroundColor));
}

class TexCoordViewTest : public EditorFixture, public ::testing::Test {};

TEST_F(TexCoordViewTest, SelectedCornerShowsItsTexelAndIsDrawnAtItsViewPosition) {
  openMesh(0);
  TexCoordEditor& view = editor.texView();
  // The arguments count from 0, with -1 as the corner standing for the whole face. A coordinate is
  // scaled by the size less one: 0.5 * 63 = 31.5 and 0.25 * 63 = 15.75, and the status texts drop
  // the fraction.
  editor.VertChange(0, 1);  // face 1, corner 2: coordinate (0.5, 0.25) of a 64 by 64 texture
  EXPECT_EQ(view.statusX(), "X: 31");
  EXPECT_EQ(view.statusY(), "Y: 15");
  EXPECT_DOUBLE_EQ(view.viewX(0.5f), 31.5);
  // v runs upwards while the image runs downwards, so the position is 63 - 15.75 = 47.25. The
  // status text above gives v without this turn, hence 15 there and 47 for the marker.
  EXPECT_DOUBLE_EQ(view.viewY(0.25f), 47.25);
  const Image& image = view.view();
  EXPECT_EQ(image.at(31, 47), px(view.selectedColor)) << "the corner's marker";
  EXPECT_EQ(image.at(0, 63), px(view.inactiveColor)) << "the face outline, (0, 0) at bottom left";
  EXPECT_EQ(image.at(40, 20), 0xFFA05028u) << "the texture under it";
  EXPECT_EQ(image.at(100, 100), px(view.backgroundColor)) << "outside the texture";

  editor.VertChange(0, -1);
  // With a whole face selected the status lists its corners in face order: (0, 1), (0.5, 0.25),
  // (0.5, 0) and (0, 0), each times 63 with the fraction dropped.
  EXPECT_EQ(view.statusX(), "X: (0, 31, 31, 0)");
  EXPECT_EQ(view.statusY(), "Y: (63, 15, 0, 0)");
  EXPECT_EQ(view.view().at(0, 63), px(view.selectedColor));
  EXPECT_NE(view.view().at(31, 47), px(view.inactiveColor));

  editor.BMPRefresh();
  EXPECT_FALSE(view.highlight);
  EXPECT_EQ(view.view().at(0, 63), 0xFF00FC28u) << "the texture alone";
}

TEST_F(TexCoordViewTest, DraggingACornerIsClampedAndRecordedOnce) {
  openMesh(0);
  TexCoordEditor& view = editor.texView();
  editor.VertChange(0, 1);
  // The press lands on the corner's marker from the test above, at zoom 1 and without scrolling.
  // Moves are measured from this point.
  editor.FormMouseDown(true, 31, 47);
  ASSERT_TRUE(view.dragging);
  // The dragged corner is counted from 1, unlike the selection's argument, because 0 here means
  // that the whole face is dragged.
  EXPECT_EQ(view.dragCorner, 2);
  editor.FormMouseMove(41, 47);
  // A drag divides by the full texture size, 64, although drawing scales by 63. Ten pixels at zoom
  // 1 are thus 10/64 of the texture.
  EXPECT_FLOAT_EQ(box().textureCoords.textureCoords[1].u, 0.5f + 10.0f / 64);
  EXPECT_FALSE(doc.CanUndo()) << "recorded when the button is released";
  editor.FormMouseMove(500, -500);
  editor.FormMouseUp(true, 500, -500);
  EXPECT_FALSE(view.dragging);
  const TwoDVect moved = box().textureCoords.textureCoords[1];
  // Moving 469 pixels right and 547 up would carry both values far beyond 1. Up on the screen
  // raises v, so the clamp gives 1 for both.
  EXPECT_EQ(moved, (TwoDVect{1.0f, 1.0f})) << "kept inside the unit square";

  ASSERT_EQ(doc.undoList.size(), 1u);
  const auto* r = lastRecord<TextureCoordsRecord>();
  ASSERT_TRUE(r);
  // The list holds positions in the frame's coordinate list, not corner numbers. The old value is
  // the one from before the press, so the intermediate move leaves no trace in the record.
  EXPECT_EQ(r->indices, (std::vector<int>{1}));
  EXPECT_EQ(r->oldCoords, (std::vector<TwoDVect>{{0.5f, 0.25f}}));
  EXPECT_EQ(r->newCoords, (std::vector<TwoDVect>{{1.0f, 1.0f}}));
  doc.Undo();
  EXPECT_EQ(box().textureCoords.textureCoords[1], (TwoDVect{0.5f, 0.25f}));
  doc.Redo();
  EXPECT_EQ(box().textureCoords.textureCoords[1], (TwoDVect{1.0f, 1.0f}));

  // A click without movement still records a step; other buttons do nothing.
  editor.FormMouseDown(false, 5, 5);
  EXPECT_FALSE(view.dragging);
  editor.FormMouseDown(true, 5, 5);
  editor.FormMouseUp(true, 5, 5);
  // The undo and redo above left one step on the list, and the still click adds the second.
  EXPECT_EQ(doc.undoList.size(), 2u);
}

TEST_F(TexCoordViewTest, DraggingAFaceMovesEveryCornerAndTheFacesThatShareThem) {
  box().materialList.faceIndexes = {0, 0};  // both faces over the 64 by 64 texture
  openMesh(0);
  editor.VertChange(1, -1);  // face 2 shares coordinates 1 and 2 with face 1
  editor.texView().viewZoom = 2;
  editor.FormMouseDown(true, 100, 100);
  EXPECT_EQ(editor.texView().dragCorner, 0);
  EXPECT_EQ(editor.texView().dragStartCoords.size(), 4u);
  // The distance is divided by the zoom and then by the texture size: -16/2/64 = -0.125 in u, and
  // 32/2/64 = 0.25 in v, since moving up raises v.
  editor.FormMouseUp(true, 100 - 16, 100 - 32);  // 8 texels left, 16 texels up at x2
  // This is a reference into the live frame, so the checks after the undo at the end see the
  // restored values without fetching the list again.
  const auto& c = box().textureCoords.textureCoords;
  EXPECT_FLOAT_EQ(c[1].u, 0.5f - 0.125f);
  EXPECT_FLOAT_EQ(c[1].v, 0.25f + 0.25f);
  EXPECT_FLOAT_EQ(c[4].u, 1.0f - 0.125f);
  EXPECT_FLOAT_EQ(c[4].v, 1.0f) << "clamped";
  EXPECT_FLOAT_EQ(c[2].v, 0.25f);
  EXPECT_EQ(c[0], (TwoDVect{0.0f, 1.0f})) << "not a corner of face 2";
  const auto* r = lastRecord<TextureCoordsRecord>();
  ASSERT_TRUE(r);
  // The indices follow the corner order of face 2. Coordinates 1 and 2 are in the list too, so
  // undoing this one record also puts face 1 back.
  EXPECT_EQ(r->indices, (std::vector<int>{1, 4, 5, 2}));

  // Face 1's outline follows its shared corner (now at u 0.375, v 0.5).
  editor.VertChange(0, -1);
  EXPECT_EQ(editor.texView().statusX(), "X: (0, 23, 23, 0)");
  EXPECT_EQ(editor.texView().statusY(), "Y: (63, 31, 15, 0)");
  doc.Undo();
  EXPECT_EQ(c[1], (TwoDVect{0.5f, 0.25f}));
  EXPECT_EQ(c[4], (TwoDVect{1.0f, 1.0f}));
}

TEST_F(TexCoordViewTest, AFaceWithManyCornersIsDraggedWhole) {
  Frame& f = box();
  FaceP big;
  for (int i = 0; i < 24; ++i) {
    f.textureCoords.textureCoords.push_back({0.5f, 0.5f});
    // The new coordinates are appended after the six that the mesh already has, so they take
    // positions 6 to 29.
    big.indices.push_back(6 + i);
  }
  f.textureCoords.textureFaces.push_back(big);
  f.materialList.faceIndexes.push_back(0);
  openMesh(0);
  editor.VertChange(2, -1);
  editor.FormMouseDown(true, 0, 0);
  EXPECT_EQ(editor.texView().dragStartCoords.size(), 24u);
  // At zoom 1, 64 pixels are the full width of the texture. Each u would go from 0.5 to 1.5 and is
  // clamped to 1.
  editor.FormMouseUp(true, 64, 0);
  for (int i = 0; i < 24; ++i) EXPECT_FLOAT_EQ(f.textureCoords.textureCoords[6 + i].u, 1.0f);
  EXPECT_EQ(lastRecord<TextureCoordsRecord>()->indices.size(), 24u);
}

TEST_F(TexCoordViewTest, NothingIsDraggedWithoutHighlightSelectionOrCoordinates) {
  openMesh(0);
  editor.FormMouseDown(true, 10, 10);  // nothing selected
  EXPECT_FALSE(editor.texView().dragging);
  editor.VertChange(0, 0);
  editor.BMPRefresh();  // highlight off
  editor.FormMouseDown(true, 10, 10);
  EXPECT_FALSE(editor.texView().dragging);
  editor.VertChange1();
  box().textureCoords.textureCoords.clear();  // the face now points outside the list
  editor.FormMouseDown(true, 10, 10);
  EXPECT_FALSE(editor.texView().dragging);
  // Drawing must cope with the same dangling indices as the drag: the face still names
  // coordinates, but the list is empty.
  editor.texView().DrawTexTri();
  EXPECT_FALSE(doc.CanUndo());
}

TEST_F(TexCoordViewTest, SwatchColoursAreChosenAndRedrawn) {
  openMesh(0);
  editor.VertChange(0, -1);
  // The queued answers are used in order: green for the first swatch, then no choice for the
  // second, which must keep its colour.
  colors.answers = {0x00FF00u, std::nullopt};
  editor.SelectedTriChange();
  EXPECT_EQ(editor.texView().selectedColor, 0x00FF00u);
  EXPECT_EQ(editor.texView().view().at(0, 63), px(0x00FF00u));
  editor.TriInactiveChange();
  EXPECT_EQ(editor.texView().inactiveColor, 0xFFFF00u);
  // The chooser is offered the swatch's current colour. The list shows both defaults, and that the
  // second was asked for although nothing was chosen.
  EXPECT_EQ(colors.offered, (std::vector<std::uint32_t>{0xFF00FFu, 0xFFFF00u}));
}

}  // namespace
}  // namespace cme
