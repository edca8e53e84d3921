// The scene inspector of the scenario runner: what a screen shows, element by element, and
// how a script names an element.
#pragma once
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/semantics.h"

namespace lv::sim {

struct Element {
  const Node* node;
  Box box;
};

// Visible elements of a scene, back to front. Groups are containers, not elements, except
// scroll areas; web views are listed as the platform shows them.
std::vector<Element> visibleElements(const Node& root);
// Whether a script's TARGET names the node: a text, a label, or an image file.
bool matchesTarget(const Node& n, const std::string& target);
std::string boxJson(const Box& b);
// One line of `show`; an element of the semantics tree carries its role and label.
std::string elementJson(const Element& e, const std::vector<SemanticNode>& semantics = {});
// One line of `semantics`: role, label, value and state, box and depth (left out below 0).
std::string semanticJson(const SemanticNode& n, int depth);

}  // namespace lv::sim
