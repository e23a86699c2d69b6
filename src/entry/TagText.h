#pragma once

#include <QString>

// What a screen's Current ID box makes of a tag text that reaches its raw box.
namespace TagText {

// The texts a tag reader sends that are not tags, compared as a whole.
bool isReaderStatus(const QString& text);

// The ID shown for a raw tag text: all of it with the prefix, else its last ten characters;
// empty for a reader status text. In upper case, as every ID in the program.
QString shownId(const QString& raw, bool withPrefix);

} // namespace TagText
