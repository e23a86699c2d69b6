#include "entry/TagCutter.h"

#include <algorithm>

namespace {

bool isPrintableAscii(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

} // namespace

std::optional<QString> TagCutter::feed(QByteArrayView chunk, const Taker& take) {
    m_buffer.append(QLatin1String(chunk.data(), chunk.size()));

    const qsizetype length = m_buffer.size();
    // The last position at which a "." still has ten characters after it.
    const qsizetype lastDot = length - 1 - idLength;
    for (qsizetype dot = m_buffer.indexOf(u'.', prefixLength); dot >= 0 && dot <= lastDot;
         dot = m_buffer.indexOf(u'.', dot + 1)) {
        const QString tag = m_buffer.mid(dot - prefixLength, tagLength);
        if (!isPrintableAscii(tag)) {
            ++m_dropped;
            continue;
        }
        if (take(tag)) {
            m_buffer.clear();
            return tag;
        }
    }
    // A copy, so that the storage of a large chunk is given back.
    if (m_buffer.size() > keptLength)
        m_buffer = m_buffer.right(keptLength);
    return std::nullopt;
}

std::optional<QString> TagCutter::feed(QByteArrayView chunk) {
    return feed(chunk, [](const QString&) { return true; });
}
