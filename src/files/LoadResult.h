#pragma once

#include <QString>

// What a loader of a settings file or of the database settings reports: whether it read and
// applied everything, and if not, why (for a status line or a message).
struct LoadResult {
    bool ok = false;
    QString error; // empty when ok

    static LoadResult done() { return {true, {}}; }
    static LoadResult failed(QString why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};
