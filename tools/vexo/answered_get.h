#pragma once

#include <vector>

#include "vexo_command_line.h"

// vexo get, through libVEXO itself: the walk of the answer's list tells the attributes that the
// router returned (a value pointer, even for an empty value) from those it left out (none). The
// device client hands the wizard an empty value for both, as the wizard expects.
struct AnsweredGet {
    enum class Setup { Ready, NoService, NoAdapter };
    Setup setup = Setup::Ready;
    int status = -1;                            // VEXO_STATUS_... of the answer; -1 when none came
    std::vector<AnsweredAttribute> attributes;  // on status 0: every requested one, in request order
};

// Sends the command's get (its device, password, adapter and IDs) and waits at most its wait.
AnsweredGet runAnsweredGet(const VexoCommand& command);
