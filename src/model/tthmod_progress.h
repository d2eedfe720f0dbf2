// The font engine's one progress hook. The open and save commands point PROGRESSPROC at the
// progress window for the duration of a job; it is empty otherwise.
#pragma once

#include <cstdint>
#include <functional>

namespace TTHMOD {

using TPROGRESSPROC = std::function<void(uint8_t percent)>;
extern TPROGRESSPROC PROGRESSPROC;
// Last percentage a loop reported; reset to 0 when a reporting loop starts.
extern int32_t PROG;

// Calls PROGRESSPROC(percent) when it is set.
void PROGRESS(uint8_t percent);
// The protocol of every reporting loop: percent := round(100 x done / total); reported only
// when it exceeds PROG by more than 2.
void PROGRESSSTEP(int64_t done, int64_t total);

}  // namespace TTHMOD
