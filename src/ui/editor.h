// The one way a set-up screen runs: its form loaded and drawn, edited with
// the keys until ENTER or ESC, and on ENTER read back from the screen into
// the program state. An editor is its EditorSpec; what differs between the
// seven lies in its fields, the order of the steps lies here.
#pragma once

#include <string_view>
#include <vector>

#include "ui/follow_up.h"
#include "ui/form_engine.h"

namespace telomira {

class Program;

struct EditorSpec {
    // The form's definition (ui/form_definitions.h), loaded first; empty for
    // an editor with its own layout.
    std::string_view definition{};
    // Draws the form and the current values; gets the definition's
    // trailing numbers.
    void (*draw)(Program& p, const std::vector<int>& trailing) = nullptr;
    // The form engine's key loop from field 1 with these rules ...
    FormRules rules{};
    // ... or, when set, the editor's own key loop: true on ENTER.
    bool (*edit)(Program& p) = nullptr;
    // On ENTER, while the screen still shows the form: the values stored;
    // returns what must follow.
    FollowUp (*apply)(Program& p) = nullptr;
    // After the form, confirmed or not.
    void (*close)(Program& p) = nullptr;
};

// Runs the editor; what must follow on ENTER, nothing on ESC.
FollowUp runEditor(Program& p, const EditorSpec& editor);

}  // namespace telomira
