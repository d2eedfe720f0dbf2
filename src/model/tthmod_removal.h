// TTHMOD: the notice about tables a save cannot keep, and dropping them from the include states.
#pragma once

#include <string>

namespace TTHMOD {

// "\r\nNOTE: These tables will be lost: " followed by the tables the open font has but the save
// cannot write, and "\r\n"; empty when there are none. With bitmapsonly only the bitmaps count.
std::string GETREMOVESTRING(bool bitmapsonly);
// Clears the bitmaps include state and, with all, the layout, vertical, hdmx and VDMX states.
void REMOVETABLES(bool all);

}  // namespace TTHMOD
