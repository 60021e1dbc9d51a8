#pragma once

#include <span>
#include <string_view>

// How an unattended run ended; the value is the program's exit code.
enum class RoadEnd {
    Finished = 0,
    NotRun = 1,
    BadAnswers = 2,
    NoAdapter = 3,
    Cable = 4,
    NoRouter = 5,
    PasswordRefused = 6,
    AnswerRefused = 7,
    RouterRefused = 8,
    InternetCheck = 9,
};

struct RoadEndRow {
    RoadEnd end;
    const char* meaning;
};

// Every end with what it means, in the order of the exit codes.
std::span<const RoadEndRow> roadEnds();

// The end that a notice on a page means: its message key (empty when the text matched none)
// and the page shown under it. NotRun for a notice that no road expects.
RoadEnd endForNotice(int page, std::string_view key);
