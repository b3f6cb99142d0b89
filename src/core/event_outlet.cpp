#include "core/event_outlet.h"

#include "core/program.h"
#include "core/status.h"

namespace telomira {

void TroubleNote::note(Program& p, std::string_view what) {
    if (noted_) return;
    noted_ = true;
    addIndentedNotice(p.s, prefix_ + std::string(what));
}

}  // namespace telomira
