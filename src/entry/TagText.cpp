/*
 * Turns a raw tag text into the ID a screen shows.
 */
#include "entry/TagText.h"

#include "entry/TagCutter.h"

#include <QStringList>

using namespace Qt::StringLiterals;

bool TagText::isReaderStatus(const QString& text) {
    static const QStringList statuses{u" No ID Found"_s, u" LOOKING"_s, u" Low Battery"_s,
                                      u"AVID/FECAVA/ISO"_s};
    return statuses.contains(text);
}

QString TagText::shownId(const QString& raw, bool withPrefix) {
    if (isReaderStatus(raw))
        return {};
    // Without the prefix, "ABC.0123456789" gives "0123456789"; a text shorter than ten characters
    // is kept whole.
    return (withPrefix ? raw : raw.right(TagCutter::idLength)).toUpper();
}
