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

FollowUp runEditor(Program& p, const EditorSpec& editor) {
    std::vector<int> trailing;
    if (!editor.definition.empty()) trailing = loadForm(p, editor.definition);
    editor.draw(p, trailing);
    const bool confirmed = editor.edit ? editor.edit(p) : formConfirmed(p, editor.rules);
    const FollowUp followUp = confirmed ? editor.apply(p) : FollowUp{};
    if (editor.close) editor.close(p);
    return followUp;
}

}  // namespace telomira
