// A text dump of a node tree for tests and tools: one line per node, indented two spaces per
// level, with its name, "(inactive)" when it is not active itself, and each component as its
// registered type name, "(disabled)" when it is, and its fields as JSON. A rect transform adds
// its computed rect.
//
//     Canvas
//       RectTransform {"anchorMin":{"x":0.5,"y":0.5},...} rect=(-540,-960,1080,1920)
//       Image {"color":{"r":1.0,"g":1.0,"b":1.0,"a":1.0},...}
#pragma once

#include <string>

namespace Engine {

class Node;

std::string DumpTree(const Node& root);

}  // namespace Engine
