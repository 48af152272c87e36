// Tab controls and tree views: the program's calls and the user's actions.
#include "platform/guikit/tabs_trees.h"

#include <algorithm>

#include "platform/guikit/controls_internal.h"

namespace qv::guikit {

using namespace detail;

namespace {

// The page's index in the current dialog's tab control; -1 with the error set.
int page_index(const Field& tab, int page) {
  const auto& pages = tab.ctl.tabs.pages;
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (pages[i].dialog == page) return static_cast<int>(i);
  set_error(Error_Bad_Argument, "tab control " + std::to_string(tab.res.id) + " has no page " + std::to_string(page));
  return -1;
}

Field* tab_field(int id) { return current_field(id, {Field_Kind::Tabs}); }

// Searches by identifier and gives -1 without touching the error state. Callers rely on that:
// tree_insert takes -1 as "identifier still free" and tree_get_selected as "nothing selected".
int node_index(const Tree_Model& t, int id) {
  for (std::size_t i = 0; i < t.nodes.size(); ++i)
    if (t.nodes[i].id == id) return static_cast<int>(i);
  return -1;
}

// The index after the node and everything under it.
std::size_t subtree_end(const Tree_Model& t, std::size_t at) {
  // Nodes are stored each before its children, so a subtree is one unbroken run. `open` holds the
  // path from the start node down to the last node visited. With 1, 2 (under 1), 3 (under 2), 4
  // (under 1), 5 (top) and at = 0, node 4 pops 3 and 2 and stays under 1; node 5 empties the path
  // and the result is 4.
  std::vector<int> open{t.nodes[at].id};
  std::size_t i = at + 1;
  for (; i < t.nodes.size(); ++i) {
    while (!open.empty() && t.nodes[i].parent != open.back()) open.pop_back();
    if (open.empty()) break;
    open.push_back(t.nodes[i].id);
  }
  return i;
}

// Finds a node for the calls below and sets the error when it is unknown. The pointer goes into
// the nodes vector, so it must not be kept across an insert or a clear.
Tree_Node* node_of(int tree, int id, Tree_Model** model = nullptr) {
  Field* f = current_field(tree, {Field_Kind::Tree});
  if (f == nullptr) return nullptr;
  const int i = node_index(f->ctl.tree, id);
  if (i < 0) {
    set_error(Error_Bad_Argument, "tree " + std::to_string(tree) + " has no node " + std::to_string(id));
    return nullptr;
  }
  if (model != nullptr) *model = &f->ctl.tree;
  return &f->ctl.tree.nodes[i];
}

}  // namespace

bool tab_select(int tab, int page) {
  Field* f = tab_field(tab);
  if (f == nullptr) return false;
  const int i = page_index(*f, page);
  if (i < 0) return false;
  // `current` is an index into pages, not a page number; readers translate it back through
  // pages[current].dialog.
  f->ctl.tabs.current = i;
  return true;
}

bool tab_get(int tab, int& page) {
  Field* f = tab_field(tab);
  if (f == nullptr) return false;
  const auto& t = f->ctl.tabs;
  // Without pages there is nothing to index, so the answer is page 0 and the call still succeeds.
  page = t.pages.empty() ? 0 : t.pages[t.current].dialog;
  return true;
}

bool tab_set_enabled(int tab, int page, bool enabled) {
  Field* f = tab_field(tab);
  if (f == nullptr) return false;
  const int i = page_index(*f, page);
  if (i < 0) return false;
  // Disabling the page on show does not move `current`; the flag is tested in user_select_tab.
  f->ctl.tabs.pages[i].enabled = enabled;
  return true;
}

bool tab_enabled(int tab, int page, bool& enabled) {
  Field* f = tab_field(tab);
  if (f == nullptr) return false;
  const int i = page_index(*f, page);
  if (i < 0) return false;
  enabled = f->ctl.tabs.pages[i].enabled;
  return true;
}

bool tab_set_caption(int tab, int page, std::string_view caption) {
  Field* f = tab_field(tab);
  if (f == nullptr) return false;
  const int i = page_index(*f, page);
  if (i < 0) return false;
  f->ctl.tabs.pages[i].caption = std::string(caption);
  return true;
}

bool tab_caption(int tab, int page, std::string& caption) {
  Field* f = tab_field(tab);
  if (f == nullptr) return false;
  const int i = page_index(*f, page);
  if (i < 0) return false;
  caption = f->ctl.tabs.pages[i].caption;
  return true;
}

bool tree_insert(int tree, int id, int parent, int after, std::string_view text) {
  Field* f = current_field(tree, {Field_Kind::Tree});
  if (f == nullptr) return false;
  Tree_Model& t = f->ctl.tree;
  const std::string name = "tree " + std::to_string(tree);
  // Identifiers must be positive because 0 already means the top level and Tree_First, and -1
  // means Tree_Last and no selection.
  if (id <= 0 || node_index(t, id) >= 0) {
    set_error(Error_Bad_Argument, name + ": node identifier " + std::to_string(id) +
                                      (id <= 0 ? " is not positive" : " is taken"));
    return false;
  }
  // p is -1 both for the top level and for an unknown parent, so the next test has to look at
  // `parent` as well.
  const int p = parent == 0 ? -1 : node_index(t, parent);
  if (parent != 0 && p < 0) {
    set_error(Error_Bad_Argument, name + " has no parent node " + std::to_string(parent));
    return false;
  }
  std::size_t at = 0;
  if (after == Tree_First) {
    // The first child stands directly behind its parent; a first top-level node goes to the very
    // front.
    at = p < 0 ? 0 : static_cast<std::size_t>(p) + 1;
  } else if (after == Tree_Last) {
    // Behind the parent's last descendant, not just behind its last direct child, which may have
    // children of its own.
    at = p < 0 ? t.nodes.size() : subtree_end(t, static_cast<std::size_t>(p));
  } else {
    const int a = node_index(t, after);
    // The sibling must hang directly under the same parent. Otherwise the new node would land
    // inside another branch and subtree_end would no longer find unbroken runs.
    if (a < 0 || t.nodes[a].parent != parent) {
      set_error(Error_Bad_Argument, name + ": node " + std::to_string(after) + " is no child of " +
                                        (parent == 0 ? std::string("the top") : "node " + std::to_string(parent)));
      return false;
    }
    // Skips the sibling's own descendants. With 1, 2 (under 1), 3 (under 2), 4 (under 1), a node
    // put under 1 after 2 goes to index 3, between 3 and 4.
    at = subtree_end(t, static_cast<std::size_t>(a));
  }
  // All checks are done by now, so a refused insert leaves the tree as it was. The selection is
  // kept as an identifier and is not upset by nodes shifting here.
  t.nodes.insert(t.nodes.begin() + static_cast<std::ptrdiff_t>(at), Tree_Node{id, parent, std::string(text), false});
  return true;
}

bool tree_set_text(int tree, int id, std::string_view text) {
  Tree_Node* n = node_of(tree, id);
  if (n == nullptr) return false;
  n->text = std::string(text);
  return true;
}

bool tree_get_text(int tree, int id, std::string& text) {
  Tree_Node* n = node_of(tree, id);
  if (n == nullptr) return false;
  text = n->text;
  return true;
}

bool tree_set_expanded(int tree, int id, bool expanded) {
  Tree_Node* n = node_of(tree, id);
  if (n == nullptr) return false;
  n->expanded = expanded;
  return true;
}

bool tree_get_expanded(int tree, int id, bool& expanded) {
  Tree_Node* n = node_of(tree, id);
  if (n == nullptr) return false;
  expanded = n->expanded;
  return true;
}

bool tree_select(int tree, int id) {
  // Handled before node_of, which would report -1 as an unknown node.
  if (id == -1) {
    Field* f = current_field(tree, {Field_Kind::Tree});
    if (f == nullptr) return false;
    f->ctl.tree.selected = -1;
    return true;
  }
  Tree_Model* t = nullptr;
  if (node_of(tree, id, &t) == nullptr) return false;
  t->selected = id;
  return true;
}

bool tree_get_selected(int tree, int& id, std::string& text) {
  Field* f = current_field(tree, {Field_Kind::Tree});
  if (f == nullptr) return false;
  const Tree_Model& t = f->ctl.tree;
  // A selection that matches no node, -1 included, comes out as none instead of indexing the
  // vector.
  const int i = node_index(t, t.selected);
  id = i < 0 ? -1 : t.selected;
  text = i < 0 ? std::string() : t.nodes[i].text;
  return true;
}

bool tree_node_count(int tree, int& count) {
  Field* f = current_field(tree, {Field_Kind::Tree});
  if (f == nullptr) return false;
  count = static_cast<int>(f->ctl.tree.nodes.size());
  return true;
}

bool tree_get_nodes(int tree, std::vector<int>& ids) {
  Field* f = current_field(tree, {Field_Kind::Tree});
  if (f == nullptr) return false;
  ids.clear();
  // The stored order is already the order shown, so a plain copy is enough.
  for (const auto& n : f->ctl.tree.nodes) ids.push_back(n.id);
  return true;
}

bool tree_clear(int tree) {
  Field* f = current_field(tree, {Field_Kind::Tree});
  if (f == nullptr) return false;
  // Replacing the whole model resets the selection together with the nodes.
  f->ctl.tree = Tree_Model{};
  return true;
}

namespace detail {

// Returns an empty string on success, otherwise the reason for refusal. The pages are searched
// here rather than with page_index, which would set the program's error state for a user's action.
std::string user_select_tab(int dialog, int tab, int page) {
  std::string why;
  Dialog* d = nullptr;
  Field* f = user_control(dialog, tab, {Field_Kind::Tabs}, d, why);
  if (f == nullptr) return why;
  Tab_Model& t = f->ctl.tabs;
  int i = -1;
  for (std::size_t k = 0; k < t.pages.size(); ++k)
    if (t.pages[k].dialog == page) i = static_cast<int>(k);
  if (i < 0) return "tab control " + std::to_string(tab) + " has no page " + std::to_string(page);
  if (!t.pages[i].enabled) return "the tab of page " + std::to_string(page) + " is disabled";
  // Read before `current` is overwritten, since the message needs the page left. The index is good
  // because a page was found above, so the list is not empty.
  const int left = t.pages[t.current].dialog;
  t.current = i;
  add_transcript("tab " + std::to_string(tab) + " of dialog " + std::to_string(dialog) + " shows page " +
                 std::to_string(page) + " " + quote(t.pages[i].caption));
  // Picking the tab already on show is written to the transcript but posts no message.
  if (left != page && messages_on(Message_Kind::Tab_Changed)) {
    Message m;
    m.kind = Message_Kind::Tab_Changed;
    m.window = dialog;
    m.value1 = tab;
    m.value2 = page;
    m.fields = {left, page, 0, 0};
    post(m);
  }
  return {};
}

std::string user_select_node(int dialog, int tree, int node) {
  std::string why;
  Dialog* d = nullptr;
  Field* f = user_control(dialog, tree, {Field_Kind::Tree}, d, why);
  if (f == nullptr) return why;
  Tree_Model& t = f->ctl.tree;
  const int i = node_index(t, node);
  // Refused before the focus moves, so a failed pick changes neither focus, selection nor
  // transcript.
  if (i < 0) return "tree " + std::to_string(tree) + " has no node " + std::to_string(node);
  user_focus(*d, tree);
  t.selected = node;
  add_transcript("tree " + std::to_string(tree) + " of dialog " + std::to_string(dialog) + " selects node " +
                 std::to_string(node) + " " + quote(t.nodes[i].text));
  // Called even when the node was selected already; unlike for tabs, old and new are not compared
  // here.
  user_changed(*d, tree, 0, 0, node);
  return {};
}

}  // namespace detail

}  // namespace guikit
