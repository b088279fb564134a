// SPDX-License-Identifier: GPL-3.0-or-later
// The Newick text of a tree: one line, ";" and a line feed at its end.
//
// Branch lengths as printf "%.10g", the root without one; support as the
// label of an inner node (none where it carries none); children in the
// order of their smallest leaf. A leaf label that holds a blank, an
// underscore or any of ()[]':;, is put in single quotes with an inner quote
// doubled (an unquoted underscore would read back as a blank).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/trees/tree.h"

namespace velmora::trees {

// Returns `label` as the Newick text writes it.
std::string newickLabel(std::string_view label);

// Returns the Newick text of `tree`, leaf k labelled labels[k].
std::string newickText(const Tree& tree, const std::vector<std::string>& labels);

}  // namespace velmora::trees
