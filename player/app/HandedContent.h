#pragma once
// What a file, folder or list handed over to the player holds, read from
// the disk as its treatment reads it, but without a tag.
#include <string>
#include <vector>

#include "player/HandedItems.h"

namespace player {

// Nothing when it names nothing the player takes or cannot be read.
HandedContent ReadHandedContent(const HandedItem& item, const std::vector<std::string>& supported);

}  // namespace player
