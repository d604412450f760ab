// The Frame menu's mesh tools. Each works on the selected frame's mesh, or with Whole Model
// checked on every mesh, as one undo step named after it; Simplify... asks for a face count and
// shows the result in the views before it is kept.
#pragma once

#include <QDialog>
#include <QObject>
#include <functional>
#include <map>
#include <string>

#include "core/edit/undo_records.h"
#include "core/mesh/mesh_tool.h"

class QAction;
class QLabel;
class QMenu;
class QSlider;
class QSpinBox;
class QTimer;

namespace cme {

class TMainForm;
class TMDIChild;

class MeshTools : public QObject {
  Q_OBJECT
 public:
  explicit MeshTools(TMainForm& form);

  // Fills the Frame menu; its actions are named Frame<Tool> (FrameWeld, FrameSimplify, ...).
  void buildMenu(QMenu& menu);
  // Enables the tools for the active window: an open model and a frame with a mesh selected, or
  // Whole Model checked.
  void updateCommands(TMDIChild* child);
  QAction* action(const std::string& name) const;

  // Runs `tool` on the active window as one step; the status bar says what it changed.
  void run(const MeshTool& tool);
  void simplify();

 private:
  // The active window, its drags ended, when the tools may run on it; `frame` is set to the
  // frame they work on: the selected frame, nullptr for the whole model. Null when no window is
  // open, or no frame is selected and Whole Model is not checked.
  TMDIChild* start(Frame*& frame);
  // Redraws the views after the tools changed the meshes.
  static void redraw(TMDIChild& child);
  void refresh(TMDIChild& child, const std::string& note);
  QAction* add(QMenu& menu, const std::string& name, const char* caption, const char* hint);

  TMainForm& form_;
  std::map<std::string, QAction*> actions_;
};

// Simplify...: the faces there are, the faces to keep (a number, or a share on the slider),
// and how many the simplified meshes have; the views show each result as it is made.
class SimplifyDialog : public QDialog {
  Q_OBJECT
 public:
  // `preview` simplifies the meshes to the given faces, afresh from the original, and returns
  // the faces they came to.
  SimplifyDialog(QWidget* parent, std::size_t faces,
                 std::function<std::size_t(std::size_t)> preview);
  std::size_t target() const;
  QSpinBox* facesBox() const { return faces_; }
  QLabel* resultLabel() const { return result_; }

 private:
  void showPreview();

  std::function<std::size_t(std::size_t)> preview_;
  QSpinBox* faces_;
  QSlider* share_;
  QLabel* result_;
  QTimer* wait_;
};

}  // namespace cme
