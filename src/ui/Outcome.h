#pragma once

// What a check, a save or a table creation came to: NotDone when nothing was done (incomplete,
// refused or cancelled), Done when it was done, Confirmed when it was done after the operator
// said Yes to something in the way (a table replaced, a question confirmed).
enum class Outcome { Done, Confirmed, NotDone };

inline bool isDone(Outcome outcome) {
    return outcome != Outcome::NotDone;
}
