// Small models of other tools, written by the tests: one triangle facing the viewer, placed so
// that the change of axes shows in its position.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/scene/frame_cursor.h"
#include "core/scene/model.h"
#include "support/scratch_folder.h"

namespace cme::test {

// Where the export samples start: a body moved and turned, with a wheel below it (moved 5 along
// y) that has its six corners and nothing else yet.
inline Model BodyWithWheel() {
  Model model;
  model.root.name = "body";
  model.root.frameMatrix = {{0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1}};
  Frame& wheel = model.root.children.emplace_back("wheel");
  wheel.frameMatrix.m[13] = 5;
  wheel.hasMesh = true;
  wheel.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0.5f}};
  return model;
}

// The samples' two materials: a translucent red paint that glows a little, and textured wood.
inline MaterialData Paint() {
  MaterialData paint;
  paint.diffuse = {0.8f, 0.1f, 0.1f};
  paint.alpha = 0.75f;
  paint.emissive = {0.1f, 0.2f, 0};
  return paint;
}
inline MaterialData Wood() {
  MaterialData wood;
  wood.diffuse = {0.5f, 0.4f, 0.2f};
  wood.hasTexture = true;
  wood.textureFile = "wood.tga";
  wood.specular = {0.25f, 0.25f, 0.25f};
  wood.power = 40;
  return wood;
}

// An empty folder `name` inside a scratch folder of this run's own, so that two runs at once
// never share one; the scratch folder goes when the run ends.
inline std::filesystem::path FreshFolder(const std::string& name) {
  static const ScratchFolder run;
  const auto dir = run.path() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The first frame of that name in the frame walk, and a frame's place in the walk.
inline const Frame* FrameNamed(const Frame& f, const std::string& name) {
  if (f.name == name) return &f;
  for (const Frame& c : f.children) {
    if (const Frame* found = FrameNamed(c, name)) return found;
  }
  return nullptr;
}

inline int WalkIndexOf(Frame& root, const Frame* frame) {
  FrameCursor cursor(root);
  cursor.ResetRenderList();
  int i = 0;
  do {
    if (&cursor.GetFramePtr() == frame) return i;
    ++i;
  } while (cursor.IncRenderList());
  return -1;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string Base64(const std::vector<std::uint8_t>& bytes) {
  static const char* const kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) |
                            (i + 1 < bytes.size() ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                            (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

// An uncompressed TGA image `width` red texels wide and one high.
inline void WriteTga(const std::filesystem::path& path, int width) {
  std::string tga = {0, 0, 2, 0,  0,   0, 0, 0, 0, 0, 0, 0, static_cast<char>(width),
                     0, 1, 0, 24, 0x20};
  for (int i = 0; i < width; ++i) tga += std::string{0, 0, '\xFF'};  // blue, green, red
  WriteFile(path, tga);
}

template <class T>
void AppendBytes(std::vector<std::uint8_t>& out, const T& value) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof value);
}

// A right-handed, Y-up triangle in front of the viewer at z = 2: its corners run counter-
// clockwise seen from +z. Red, a little transparent, with a PNG texture.
inline void WriteObjTriangle(const std::filesystem::path& obj) {
  WriteFile(obj,
            "mtllib tri.mtl\no Tri__Angle\nv 0 0 2\nv 1 0 2\nv 0 1 2\nvn 0 0 1\n"
            "vt 0 0\nvt 1 0\nvt 0 1\nusemtl red\nf 1/1/1 2/2/1 3/3/1\n");
  WriteFile(obj.parent_path() / "tri.mtl",
            "newmtl red\nKd 1 0 0\nKs 0.25 0.25 0.25\nKe 0 0 0.5\nNs 30\nd 0.5\n"
            "map_Kd maps/wood.png\n");
}

// The same triangle in glTF, below a node that moves it by 3 along z, and once more as an
// instance moved by 1 along x. Its material has a PNG texture embedded in the file when
// `png` holds one.
inline void WriteGltfTriangle(const std::filesystem::path& gltf,
                              const std::vector<std::uint8_t>& png = {}) {
  std::vector<std::uint8_t> buffer;
  for (float v : {0.f, 0.f, 2.f, 1.f, 0.f, 2.f, 0.f, 1.f, 2.f}) AppendBytes(buffer, v);
  for (std::uint16_t i : std::initializer_list<std::uint16_t>{0, 1, 2, 0})
    AppendBytes(buffer, i);  // the last one pads
  const std::string texture = png.empty() ? "" : R"(,"baseColorTexture":{"index":0})";
  const std::string images =
      png.empty() ? ""
                  : R"("textures":[{"source":0}],"images":[{"uri":"data:image/png;base64,)" +
                        Base64(png) + R"("}],)";
  WriteFile(gltf, R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
"nodes":[{"name":"Body","translation":[0,0,3],"children":[1,2]},{"name":"Tri","mesh":0},
{"name":"Copy","mesh":0,"translation":[1,0,0]}],
"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"material":0}]}],)" +
                      images + R"("materials":[{"name":"red","pbrMetallicRoughness":{
"baseColorFactor":[1,0,0,1])" +
                      texture + R"(}}],
"buffers":[{"byteLength":44,"uri":"data:application/octet-stream;base64,)" +
                      Base64(buffer) + R"("}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},
{"buffer":0,"byteOffset":36,"byteLength":6}],
"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",
"min":[0,0,2],"max":[1,1,2]},{"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}]})");
}

// The triangle below a node "Body" at the origin, on a node "Arm" at (1, 0, 0) that the
// animation "Walk" turns a quarter about z over one second while moving it to (0, 2, 0) in the
// first half second, and on a node "Head" that only turns, a quarter about y in one second. A
// second animation "Run" follows.
inline void WriteAnimatedGltf(const std::filesystem::path& gltf) {
  std::vector<std::uint8_t> buffer;
  const float s = 0.70710678f;
  const std::vector<float> data = {
      0, 0,    2, 1, 0, 2, 0, 1, 2,  // positions: 36 bytes
      0, 1,                          // rotation times: 8
      0, 0,    0, 1, 0, 0, s, s,     // z quarter turn (x, y, z, w): 32
      0, 0.5f,                       // translation times: 8
      1, 0,    0, 0, 2, 0,           // translations: 24
      0, 0,    0, 1, 0, s, 0, s,     // y quarter turn: 32
  };
  for (float v : data) AppendBytes(buffer, v);
  for (std::uint16_t i : std::initializer_list<std::uint16_t>{0, 1, 2, 0}) AppendBytes(buffer, i);
  WriteFile(gltf, R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
"nodes":[{"name":"Body","children":[1,2]},{"name":"Arm","mesh":0,"translation":[1,0,0]},
{"name":"Head","mesh":0,"translation":[0,3,0]}],
"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":6}]}],
"animations":[{"name":"Walk","channels":[
{"sampler":0,"target":{"node":1,"path":"rotation"}},
{"sampler":1,"target":{"node":1,"path":"translation"}},
{"sampler":2,"target":{"node":2,"path":"rotation"}}],
"samplers":[{"input":1,"output":2},{"input":3,"output":4},{"input":1,"output":5}]},
{"name":"Run","channels":[{"sampler":0,"target":{"node":1,"path":"translation"}}],
"samplers":[{"input":3,"output":4}]}],
"buffers":[{"byteLength":148,"uri":"data:application/octet-stream;base64,)" +
                      Base64(buffer) + R"("}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":8},
{"buffer":0,"byteOffset":44,"byteLength":32},{"buffer":0,"byteOffset":76,"byteLength":8},
{"buffer":0,"byteOffset":84,"byteLength":24},{"buffer":0,"byteOffset":108,"byteLength":32},
{"buffer":0,"byteOffset":140,"byteLength":6}],
"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,2],"max":[1,1,2]},
{"bufferView":1,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[1]},
{"bufferView":2,"componentType":5126,"count":2,"type":"VEC4"},
{"bufferView":3,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[0.5]},
{"bufferView":4,"componentType":5126,"count":2,"type":"VEC3"},
{"bufferView":5,"componentType":5126,"count":2,"type":"VEC4"},
{"bufferView":6,"componentType":5123,"count":3,"type":"SCALAR"}]})");
}

// Node animation of every part at times of its own: "Body" at (0, 1, 0) stretched along x to
// 1.5 by 0.4 s; below it "Leg" (with the triangle) at (1, 0, 0) moved to (1, 0, -1) by 0.5 s,
// turned a sixth about x at 0.25 s and a quarter back about z at 1 s, and scaled to 2 along y at
// 0.75 s; below the leg "Foot" at (0, -2, 0) turned about x at 0, 0.5 and 1 s; and "Gun", still.
inline void WriteWalkingGltf(const std::filesystem::path& gltf) {
  std::vector<std::uint8_t> buffer;
  std::string views, accessors;
  int count = 0;
  // An accessor of floats in a buffer view of its own; times have their bounds.
  const auto floats = [&](const std::vector<float>& v, const char* type, int per) {
    const std::size_t offset = buffer.size();
    for (float f : v) AppendBytes(buffer, f);
    views += std::string(count ? "," : "") + R"({"buffer":0,"byteOffset":)" +
             std::to_string(offset) + R"(,"byteLength":)" + std::to_string(v.size() * 4) + "}";
    std::string bounds;
    if (per == 1) {
      bounds = R"(,"min":[)" + std::to_string(v.front()) + R"(],"max":[)" +
               std::to_string(v.back()) + "]";
    }
    accessors += std::string(count ? "," : "") + R"({"bufferView":)" + std::to_string(count) +
                 R"(,"componentType":5126,"count":)" + std::to_string(v.size() / per) +
                 R"(,"type":")" + type + "\"" + bounds + "}";
    return std::to_string(count++);
  };
  const float s60 = 0.5f, c60 = 0.8660254f, s45 = 0.70710678f;
  const std::string positions = floats({0, 0, 2, 1, 0, 2, 0, 1, 2}, "VEC3", 3);
  const std::string bodyTimes = floats({0, 0.4f}, "SCALAR", 1);
  const std::string bodyScale = floats({1, 1, 1, 1.5f, 1, 1}, "VEC3", 3);
  const std::string legMoveTimes = floats({0, 0.5f}, "SCALAR", 1);
  const std::string legMove = floats({1, 0, 0, 1, 0, -1}, "VEC3", 3);
  const std::string legTurnTimes = floats({0, 0.25f, 1}, "SCALAR", 1);
  const std::string legTurn = floats({0, 0, 0, 1, s60, 0, 0, c60, 0, 0, -s45, s45}, "VEC4", 4);
  const std::string legScaleTimes = floats({0.75f}, "SCALAR", 1);
  const std::string legScale = floats({1, 2, 1}, "VEC3", 3);
  const std::string footTimes = floats({0, 0.5f, 1}, "SCALAR", 1);
  const std::string footTurn = floats(
      {0, 0, 0, 1, 0.38268343f, 0, 0, 0.92387953f, -0.25881905f, 0, 0, 0.96592583f}, "VEC4", 4);
  const std::size_t indexOffset = buffer.size();
  for (std::uint16_t i : std::initializer_list<std::uint16_t>{0, 1, 2, 0}) AppendBytes(buffer, i);
  views += R"(,{"buffer":0,"byteOffset":)" + std::to_string(indexOffset) + R"(,"byteLength":6})";
  accessors += R"(,{"bufferView":)" + std::to_string(count) +
               R"(,"componentType":5123,"count":3,"type":"SCALAR"})";
  const std::string indices = std::to_string(count);
  const auto sampler = [](const std::string& in, const std::string& out) {
    return R"({"input":)" + in + R"(,"output":)" + out + "}";
  };
  const auto channel = [](int index, int node, const char* path) {
    return R"({"sampler":)" + std::to_string(index) + R"(,"target":{"node":)" +
           std::to_string(node) + R"(,"path":")" + path + "\"}}";
  };
  WriteFile(gltf, R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
"nodes":[{"name":"Body","translation":[0,1,0],"children":[1,3]},
{"name":"Leg","mesh":0,"translation":[1,0,0],"children":[2]},
{"name":"Foot","mesh":0,"translation":[0,-2,0]},{"name":"Gun","mesh":0,"translation":[0,0,1]}],
"meshes":[{"primitives":[{"attributes":{"POSITION":)" +
                      positions + R"(},"indices":)" + indices + R"(}]}],
"animations":[{"name":"Walk","channels":[)" +
                      channel(0, 0, "scale") + "," + channel(1, 1, "translation") + "," +
                      channel(2, 1, "rotation") + "," + channel(3, 1, "scale") + "," +
                      channel(4, 2, "rotation") + R"(],"samplers":[)" +
                      sampler(bodyTimes, bodyScale) + "," + sampler(legMoveTimes, legMove) + "," +
                      sampler(legTurnTimes, legTurn) + "," + sampler(legScaleTimes, legScale) +
                      "," + sampler(footTimes, footTurn) + R"(]}],
"buffers":[{"byteLength":)" +
                      std::to_string(buffer.size()) +
                      R"(,"uri":"data:application/octet-stream;base64,)" + Base64(buffer) +
                      R"("}],"bufferViews":[)" + views + R"(],"accessors":[)" + accessors + "]}");
}

// The triangle on a Y-up FBX model "arm" in centimetres, at (100, 0, 0), that the animation
// "walk" moves to (0, 200, 0) in half a second and turns a quarter about z in one second
// (Euler angles in degrees, key times in FBX's 46186158000 a second, 30 frames a second). With
// `pivot` it turns about (0, 100, 0), which Assimp brings in as helper nodes above the model.
inline void WriteAnimatedFbx(const std::filesystem::path& fbx, bool pivot) {
  const std::string pivotLine =
      pivot ? "\t\t\tP: \"RotationPivot\", \"Vector3D\", \"Vector\", \"\",0,100,0\n" : "";
  const auto curve = [](int id, const char* times, const char* values) {
    return "\tAnimationCurve: " + std::to_string(id) +
           ", \"AnimCurve::\", \"\" {\n\t\tDefault: 0\n\t\tKeyVer: 4008\n\t\tKeyTime: *2 "
           "{\n\t\t\ta: " +
           times + "\n\t\t}\n\t\tKeyValueFloat: *2 {\n\t\t\ta: " + values + "\n\t\t}\n\t}\n";
  };
  const auto curveNode = [](int id, const char* name) {
    return "\tAnimationCurveNode: " + std::to_string(id) + ", \"AnimCurveNode::" + name +
           "\", \"\" {\n\t\tProperties70:  {\n\t\t\tP: \"d|X\", \"Number\", \"\", \"A\",0\n"
           "\t\t\tP: \"d|Y\", \"Number\", \"\", \"A\",0\n"
           "\t\t\tP: \"d|Z\", \"Number\", \"\", \"A\",0\n\t\t}\n\t}\n";
  };
  WriteFile(fbx,
            "; FBX 7.4.0 project file\n"
            "FBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
            "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n"
            "\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",1\n"
            "\t\tP: \"UpAxisSign\", \"int\", \"Integer\", \"\",1\n"
            "\t\tP: \"FrontAxis\", \"int\", \"Integer\", \"\",2\n"
            "\t\tP: \"FrontAxisSign\", \"int\", \"Integer\", \"\",1\n"
            "\t\tP: \"CoordAxis\", \"int\", \"Integer\", \"\",0\n"
            "\t\tP: \"CoordAxisSign\", \"int\", \"Integer\", \"\",1\n"
            "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",1\n"
            "\t\tP: \"TimeMode\", \"enum\", \"\", \"\",6\n\t}\n}\n"
            "Objects:  {\n"
            "\tGeometry: 1000, \"Geometry::tri\", \"Mesh\" {\n"
            "\t\tVertices: *9 {\n\t\t\ta: 0,0,2,1,0,2,0,1,2\n\t\t}\n"
            "\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n"
            "\tModel: 2000, \"Model::arm\", \"Mesh\" {\n\t\tVersion: 232\n"
            "\t\tProperties70:  {\n"
            "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",100,0,0\n" +
                pivotLine +
                "\t\t}\n\t}\n"
                "\tAnimationStack: 3000, \"AnimStack::walk\", \"\" {\n\t}\n"
                "\tAnimationLayer: 3001, \"AnimLayer::BaseLayer\", \"\" {\n\t}\n" +
                curveNode(3002, "T") + curve(3003, "0,23093079000", "100,0") +
                curve(3004, "0,23093079000", "0,200") + curveNode(3005, "R") +
                curve(3006, "0,46186158000", "0,90") +
                "}\n"
                "Connections:  {\n"
                "\tC: \"OO\",2000,0\n\tC: \"OO\",1000,2000\n\tC: \"OO\",3001,3000\n"
                "\tC: \"OO\",3002,3001\n\tC: \"OO\",3005,3001\n"
                "\tC: \"OP\",3002,2000, \"Lcl Translation\"\n"
                "\tC: \"OP\",3003,3002, \"d|X\"\n\tC: \"OP\",3004,3002, \"d|Y\"\n"
                "\tC: \"OP\",3005,2000, \"Lcl Rotation\"\n\tC: \"OP\",3006,3005, \"d|Z\"\n"
                "}\n");
}

// The triangle on a node "arm" below "body", at (1, 0, 0), whose matrix the animation turns a
// quarter about z and moves to (0, 2, 0) in one second: COLLADA's matrix keys.
inline void WriteAnimatedCollada(const std::filesystem::path& dae) {
  WriteFile(dae, R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><unit name="meter" meter="1"/><up_axis>Y_UP</up_axis></asset>
<library_geometries><geometry id="tri-mesh" name="tri"><mesh>
<source id="tri-pos"><float_array id="tri-pos-array" count="9">0 0 2 1 0 2 0 1 2</float_array>
<technique_common><accessor source="#tri-pos-array" count="3" stride="3">
<param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
</accessor></technique_common></source>
<vertices id="tri-vtx"><input semantic="POSITION" source="#tri-pos"/></vertices>
<triangles count="1"><input semantic="VERTEX" source="#tri-vtx" offset="0"/>
<p>0 1 2</p></triangles></mesh></geometry></library_geometries>
<library_animations><animation id="arm-anim">
<source id="arm-time"><float_array id="arm-time-array" count="2">0 1</float_array>
<technique_common><accessor source="#arm-time-array" count="2" stride="1"><param name="TIME" type="float"/></accessor></technique_common></source>
<source id="arm-matrix"><float_array id="arm-matrix-array" count="32">1 0 0 1 0 1 0 0 0 0 1 0 0 0 0 1  0 -1 0 0 1 0 0 2 0 0 1 0 0 0 0 1</float_array>
<technique_common><accessor source="#arm-matrix-array" count="2" stride="16"><param name="TRANSFORM" type="float4x4"/></accessor></technique_common></source>
<source id="arm-interp"><Name_array id="arm-interp-array" count="2">LINEAR LINEAR</Name_array>
<technique_common><accessor source="#arm-interp-array" count="2" stride="1"><param name="INTERPOLATION" type="name"/></accessor></technique_common></source>
<sampler id="arm-sampler"><input semantic="INPUT" source="#arm-time"/><input semantic="OUTPUT" source="#arm-matrix"/><input semantic="INTERPOLATION" source="#arm-interp"/></sampler>
<channel source="#arm-sampler" target="arm/transform"/>
</animation></library_animations>
<library_visual_scenes><visual_scene id="scene"><node id="body" name="body">
<node id="arm" name="arm"><matrix sid="transform">1 0 0 1 0 1 0 0 0 0 1 0 0 0 0 1</matrix>
<instance_geometry url="#tri-mesh"/></node></node></visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#scene"/></scene></COLLADA>)");
}

// The triangle right-handed and Z up: in front of the viewer is -y.
inline void WriteColladaTriangle(const std::filesystem::path& dae) {
  WriteFile(dae, R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><unit name="meter" meter="1"/><up_axis>Z_UP</up_axis></asset>
<library_effects><effect id="red-fx"><profile_COMMON><technique sid="common"><phong>
<diffuse><color>1 0 0 1</color></diffuse></phong></technique></profile_COMMON></effect>
</library_effects>
<library_materials><material id="red" name="red"><instance_effect url="#red-fx"/></material>
</library_materials>
<library_geometries><geometry id="tri-mesh" name="tri"><mesh>
<source id="tri-pos"><float_array id="tri-pos-array" count="9">0 -2 0 1 -2 0 0 -2 1</float_array>
<technique_common><accessor source="#tri-pos-array" count="3" stride="3">
<param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
</accessor></technique_common></source>
<vertices id="tri-vtx"><input semantic="POSITION" source="#tri-pos"/></vertices>
<triangles material="red" count="1"><input semantic="VERTEX" source="#tri-vtx" offset="0"/>
<p>0 1 2</p></triangles></mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="scene"><node id="tri" name="tri">
<instance_geometry url="#tri-mesh"><bind_material><technique_common>
<instance_material symbol="red" target="#red"/></technique_common></bind_material>
</instance_geometry></node></visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#scene"/></scene></COLLADA>)");
}

inline void WritePlyTriangle(const std::filesystem::path& ply) {
  WriteFile(ply,
            "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
            "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
            "end_header\n0 -2 0\n1 -2 0\n0 -2 1\n3 0 1 2\n");
}

inline void WriteStlTriangle(const std::filesystem::path& stl) {
  WriteFile(stl,
            "solid tri\nfacet normal 0 -1 0\nouter loop\nvertex 0 -2 0\nvertex 1 -2 0\n"
            "vertex 0 -2 1\nendloop\nendfacet\nendsolid tri\n");
}

// A 3DS file of chunks (id, size including the six header bytes, contents): right-handed and
// Z up like the STL triangle, with a red material.
inline void Write3dsTriangle(const std::filesystem::path& path) {
  using Bytes = std::vector<std::uint8_t>;
  const auto chunk = [](std::uint16_t id, const Bytes& body) {
    Bytes out;
    AppendBytes(out, id);
    AppendBytes(out, static_cast<std::uint32_t>(body.size() + 6));
    out.insert(out.end(), body.begin(), body.end());
    return out;
  };
  const auto text = [](const std::string& s) { return Bytes(s.c_str(), s.c_str() + s.size() + 1); };
  const auto join = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  Bytes vertices;
  AppendBytes(vertices, std::uint16_t{3});
  for (float v : {0.f, -2.f, 0.f, 1.f, -2.f, 0.f, 0.f, -2.f, 1.f}) AppendBytes(vertices, v);
  Bytes faces;
  for (std::uint16_t v : std::initializer_list<std::uint16_t>{1, 0, 1, 2, 0})
    AppendBytes(faces, v);  // count, corners, flags
  Bytes faceMaterial = text("red");
  for (std::uint16_t v : std::initializer_list<std::uint16_t>{1, 0}) AppendBytes(faceMaterial, v);
  const Bytes material = chunk(
      0xAFFF, join({chunk(0xA000, text("red")), chunk(0xA020, chunk(0x0011, Bytes{255, 0, 0}))}));
  const Bytes mesh = chunk(
      0x4100,
      join({chunk(0x4110, vertices), chunk(0x4120, join({faces, chunk(0x4130, faceMaterial)}))}));
  const Bytes object = chunk(0x4000, join({text("tri"), mesh}));
  const Bytes file = chunk(0x4D4D, chunk(0x3D3D, join({material, object})));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

// A LightWave object (big-endian IFF chunks): LightWave's own axes are left-handed and Y up,
// with the front of a face turned clockwise, so the triangle is written as the game holds it.
inline void WriteLwoTriangle(const std::filesystem::path& path) {
  using Bytes = std::vector<std::uint8_t>;
  const auto be16 = [](Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  };
  const auto be32 = [](Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  const auto real = [&](Bytes& out, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    be32(out, bits);
  };
  const auto chunk = [&](const char* id, const Bytes& body) {
    Bytes out(id, id + 4);
    be32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2) out.push_back(0);
    return out;
  };
  const Bytes tags = {'r', 'e', 'd', 0};
  Bytes layer;
  be16(layer, 0);
  be16(layer, 0);
  for (int i = 0; i < 3; ++i) real(layer, 0);
  layer.insert(layer.end(), {0, 0});
  Bytes points;
  for (float v : {0.f, 0.f, -2.f, 1.f, 0.f, -2.f, 0.f, 1.f, -2.f}) real(points, v);
  Bytes polygons = {'F', 'A', 'C', 'E'};
  for (std::uint16_t v : std::initializer_list<std::uint16_t>{3, 0, 2, 1}) be16(polygons, v);
  Bytes surfaceTags = {'S', 'U', 'R', 'F'};
  be16(surfaceTags, 0);
  be16(surfaceTags, 0);
  Bytes colour;
  for (float v : {1.f, 0.f, 0.f}) real(colour, v);
  be16(colour, 0);
  Bytes surface = {'r', 'e', 'd', 0, 0, 0};
  surface.insert(surface.end(), {'C', 'O', 'L', 'R'});
  be16(surface, static_cast<std::uint16_t>(colour.size()));
  surface.insert(surface.end(), colour.begin(), colour.end());
  Bytes form = {'L', 'W', 'O', '2'};
  for (const Bytes& c :
       {chunk("TAGS", tags), chunk("LAYR", layer), chunk("PNTS", points), chunk("POLS", polygons),
        chunk("PTAG", surfaceTags), chunk("SURF", surface)}) {
    form.insert(form.end(), c.begin(), c.end());
  }
  const Bytes file = chunk("FORM", form);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

}  // namespace cme::test
