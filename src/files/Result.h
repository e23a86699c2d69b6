#pragma once

#include <QString>

// What a check, a loader or a saver reports: whether it did everything, and if not, why (for a
// status line or a message) and, where there is one, the file it concerns.
struct Result {
    bool ok = false;
    QString error; // empty when ok
    QString path;  // the file a failure concerns, when several were at stake

    static Result done() { return {true, {}, {}}; }
    static Result failed(QString why, QString path = {}) {
        return {false, std::move(why), std::move(path)};
    }
    explicit operator bool() const { return ok; }
};
