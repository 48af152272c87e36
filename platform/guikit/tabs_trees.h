// Tab controls and tree views of dialogs.
// Uses: kit_types.h, kit_error.h.
//
// A tab control shows one of its pages at a time; each page is a dialog
// resource of its own, loaded, shown and unloaded with the dialog that holds
// the tab control, and made current (dialog_select) to set its fields. A page
// may hold tab controls of its own. Pages are named by their dialog numbers.
// When the user picks another page a tab-changed message (once switched on)
// carries the tab control, the page entered and the page left; the program's
// own tab_select sends none.
//
// A tree view holds nodes with identifiers (unique in the tree, positive),
// each under a parent node or at the top. When the user selects a node a
// field-changed message (once switched on) carries the tree as both fields
// and the node in fields[0].
//
// Every call works on the current dialog; an unknown field, page or node
// sets the kit's error state and changes nothing.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv::guikit {

// ---- Tab controls -----------------------------------------------------------
// Shows a page (the program may show a page whose tab is disabled).
bool tab_select(int tab_field, int page);
bool tab_get(int tab_field, int& page);
// Tabs are enabled and disabled one by one; the user picks only enabled ones.
bool tab_set_enabled(int tab_field, int page, bool enabled);
bool tab_enabled(int tab_field, int page, bool& enabled);
bool tab_set_caption(int tab_field, int page, std::string_view caption);
bool tab_caption(int tab_field, int page, std::string& caption);

// ---- Tree views -------------------------------------------------------------
constexpr int Tree_First = 0;  // insert before every sibling
constexpr int Tree_Last = -1;  // insert after every sibling
// Inserts node `id` under `parent` (0 for the top level) after its sibling
// `after` (or Tree_First, Tree_Last).
bool tree_insert(int tree, int id, int parent, int after, std::string_view text);
bool tree_set_text(int tree, int id, std::string_view text);
bool tree_get_text(int tree, int id, std::string& text);
bool tree_set_expanded(int tree, int id, bool expanded);
bool tree_get_expanded(int tree, int id, bool& expanded);
// Selects a node (-1 selects none).
bool tree_select(int tree, int id);
// The selected node and its text; id -1 and "" when none is selected.
bool tree_get_selected(int tree, int& id, std::string& text);
bool tree_node_count(int tree, int& count);
// The identifiers in the order shown: each node before its children.
bool tree_get_nodes(int tree, std::vector<int>& ids);
// Removes every node.
bool tree_clear(int tree);

}  // namespace guikit
