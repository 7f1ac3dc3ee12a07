// EndEntry: the end of one member of a list of handles that a group follows to their ends. Its
// entry becomes none, so the others keep their indices, and the ended ones at the end go: the
// list is empty once every member ended, in time linear in them.
#pragma once

#include <cstddef>
#include <vector>

namespace Engine {

// at: the member's entry when it was listed; an entry that holds another by now stays. True
// when no member is left.
template <class H>
bool EndEntry(std::vector<H>& entries, std::size_t at, const H& member) {
    if (at < entries.size() && entries[at] == member) entries[at] = H();
    while (!entries.empty() && entries.back() == H()) entries.pop_back();
    return entries.empty();
}

}  // namespace Engine
