/*
 * Shared pieces of the fuzz targets: a Prompter that never waits for anyone, the conversion of
 * libFuzzer's input into a QByteArray, and a requirement check that aborts.
 */
#pragma once

#include "ui/Prompter.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

// A Prompter that answers every message with its default button.
class SilentPrompter final : public Prompter {
public:
    Answer message(const QString&, const QString&, Icon, Buttons, Answer defaultAnswer) override {
        return defaultAnswer;
    }
    // Returns the offered text, so every prompt is accepted exactly as proposed.
    QString promptText(const QString&, const QString&, const QString& offered) override {
        return offered;
    }
    void setBusy(bool) override {}
};

// Copies exactly size bytes, so the input needs no terminating zero.
inline QByteArray fuzzBytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A broken promise of a reader: abort so that libFuzzer keeps the input.
#define FUZZ_REQUIRE(condition)                                                                    \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "requirement failed: %s\n", #condition);                          \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
