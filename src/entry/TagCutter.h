#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

// Cuts tag texts out of the characters a PIT-tag reader sends. A tag text is fourteen characters:
// three, a ".", and ten. Received chunks are appended to a buffer; a "." with at least three
// characters before it and ten after it marks a tag. When a tag is taken the whole buffer is
// emptied, so whatever followed it (line ends, the start of another tag) is dropped with it.
// Incomplete data wait for the next chunk.
//
// The buffer is bounded: after a pass that takes no tag only the last 13 characters are kept,
// since every tag that could start earlier was already complete.
//
// A tag text with a character outside printable ASCII is serial noise (a reader at another
// speed, a loose cable) and is dropped without being offered: it would become an ID with
// control bytes in it.
class TagCutter {
public:
    static constexpr qsizetype tagLength = 14;
    static constexpr qsizetype prefixLength = 3;
    static constexpr qsizetype idLength = 10;
    // The most characters a pass without a tag leaves in the buffer.
    static constexpr qsizetype keptLength = tagLength - 1;

    // Whether a complete tag text is taken; a tag not taken is passed over and the search goes
    // on with the next ".".
    using Taker = std::function<bool(const QString& tagText)>;

    // Appends a received chunk (one character a byte) and offers the complete tags in the
    // buffer, in order, to `take`. Returns the tag taken, if any.
    std::optional<QString> feed(QByteArrayView chunk, const Taker& take);
    // Takes the first complete tag.
    std::optional<QString> feed(QByteArrayView chunk);

    const QString& buffer() const { return m_buffer; }
    void clear() { m_buffer.clear(); }
    // Tag texts dropped as noise so far.
    qint64 dropped() const { return m_dropped; }

private:
    QString m_buffer;
    qint64 m_dropped = 0;
};
