#include "ui/editor.h"

#include "core/program.h"

namespace telomira {
namespace {

// The form engine's loop ends on ENTER with the last field, "ENTER=OK".
bool formConfirmed(Program& p, const FormRules& rules) {
    p.s.currentField = 1;
    runFormKeyLoop(p, rules);
    return p.s.currentField == fieldCount(p.s);
}

}  // namespace

FollowUp runEditor(Program& p, const EditorSpec& spec) {
    std::vector<int> trailing;
    if (!spec.definition.empty()) trailing = loadForm(p, spec.definition);
    spec.draw(p, trailing);
    const bool confirmed = spec.edit ? spec.edit(p) : formConfirmed(p, spec.rules);
    const FollowUp followUp = confirmed ? spec.apply(p) : FollowUp{};
    if (spec.close) spec.close(p);
    return followUp;
}

}  // namespace telomira
