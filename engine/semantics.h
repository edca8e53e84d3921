// The semantics tree: what a screen's elements are to a user who does not see them, in
// reading order. It is built from the display tree whenever it is asked for, so it follows
// every change and ends with its screen. Keyboard focus walks it, the browser mirrors it into
// real elements and the scenario runner lists it and acts through it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/node.h"

namespace lv {

enum class Role {
  Button,
  ImageButton,
  Link,
  Checkbox,
  RadioGroup,
  Radio,
  Slider,
  Stepper,
  Text,
  Heading,
  Image,
  ScrollArea,
  WebView,
};

// The role's name as the runner lists it and the page's mirror reads it: "button", "radio", ...
const char* roleName(Role role);

struct SemanticNode {
  Role role = Role::Text;
  std::string label;        // what it is called, in the screen's language
  std::string value;        // a value as said: "5 Min.", "70 %"
  std::string description;  // said after the label: the sentence beside a switch
  bool checked = false;
  bool disabled = false;
  int current = 0, minimum = 0, maximum = 0, step = 1;  // sliders and steppers
  Box box;                                              // as drawn, in screen coordinates
  Box hit;               // where a touch reaches it: a control's hit area, else its box
  Node* node = nullptr;  // null for a radio group
  // What names the element to the page's mirror and to perform(). A node the app gave an id
  // keeps its number while its screen is shown, also when the screen builds it anew (a row
  // rebuilt after a change): focus and a screen reader's place stay on it. Any other node is
  // named by its serial. A radio group: its first member's number with the top bit set.
  std::uint64_t id = 0;
  std::vector<SemanticNode> children;  // a radio group's radios, a scroll area's content

  bool focusable() const;
  // The actions it takes: Activate for buttons and switches, the others for value controls.
  bool adjustable() const { return role == Role::Slider || role == Role::Stepper; }
};

// The semantics of a screen's view, in reading order (top to bottom, then left to right).
// A switch takes its label from the text beside it (a switch with a label of its own takes
// that text as its description), a stepper from the line above it, a button without a label
// of its own from the text it lies over; those texts are then not repeated.
std::vector<SemanticNode> semanticsOf(Group& root);

// Every node of the tree, parents before children, with its depth.
void forEachSemantic(const std::vector<SemanticNode>& tree,
                     const std::function<void(const SemanticNode&, int depth)>& fn);

// The focus stops in order: every focusable node, a radio group counting once (through its
// selected radio, or its first).
std::vector<const SemanticNode*> focusStops(const std::vector<SemanticNode>& tree);

// Where focus may rest, in reading order: the focus stops and the headings. A heading is where
// focus lands when a screen is entered, so that its name is what a screen reader says first;
// Tab moves on from there to the stops, never back to a heading.
struct FocusTarget {
  const SemanticNode* node;
  bool stop;  // reached by Tab
};
std::vector<FocusTarget> focusTargets(const std::vector<SemanticNode>& tree);

}  // namespace lv
