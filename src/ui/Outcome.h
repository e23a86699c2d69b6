#pragma once

// What a check, a save or a table creation came to. The values are those of a Yes/No answer,
// which callers have always stopped on: 7 when nothing was done (incomplete, refused or
// cancelled), 0 or 6 when it was done, 6 after the operator said Yes to something in the way
// (a table replaced, a question confirmed).
enum class Outcome { Done = 0, Confirmed = 6, NotDone = 7 };

inline bool isDone(Outcome outcome) {
    return outcome != Outcome::NotDone;
}
