/*
 * Tests TagCutter, which buffers bytes fed to it in chunks and cuts out tags shaped as three
 * characters, a dot and ten characters. The data-driven rows check when a tag is returned and what
 * stays in the buffer afterwards. Other tests pass a taker callback that may refuse a tag, count
 * candidates dropped for bad characters, and check that random or endless garbage never yields an
 * unprintable tag or a growing buffer. Each test uses a fresh cutter, because the buffer and the
 * dropped count carry over from one feed call to the next.
 */
#include "entry/TagCutter.h"

#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

class TestTagCutter : public QObject {
    Q_OBJECT

private slots:
    void chunkSequences_data();
    void chunkSequences();
    void tagPassedOverGoesOnLooking();
    void noiseIsDropped_data();
    void noiseIsDropped();
    void randomBytesGiveNoUnprintableTag();
    void megabyteOfGarbageStaysBounded();
};

void TestTagCutter::chunkSequences_data() {
    // Every chunk in a row goes, in order, to the same cutter.
    QTest::addColumn<QByteArrayList>("chunks");
    // What each chunk gives, "-" for no tag.
    QTest::addColumn<QStringList>("tags");
    // The buffer's content after the last chunk; it is empty when that chunk completed a tag.
    QTest::addColumn<QString>("bufferAfter");

    QTest::newRow("one chunk") << QByteArrayList{"985.1234567890"}
                               << QStringList{u"985.1234567890"_s} << QString();
    // The tag comes only when the tenth character after the dot arrives, so the first three chunks
    // give nothing.
    QTest::newRow("split over chunks, taken at the tenth character after the dot")
        << QByteArrayList{"98", "5.12345", "6789", "0"}
        << QStringList{u"-"_s, u"-"_s, u"-"_s, u"985.1234567890"_s} << QString();
    // A feed returns at most one tag; the second tag in the first chunk is thrown away, not handed
    // out by the next feed.
    QTest::newRow("second tag in the chunk is dropped")
        << QByteArrayList{"985.1234567890\r\n985.0000000001\r\n", "985.1111111111"}
        << QStringList{u"985.1234567890"_s, u"985.1111111111"_s} << QString();
    QTest::newRow("line ends after a tag are dropped")
        << QByteArrayList{"985.1234567890\r\n", "986.1234567890"}
        << QStringList{u"985.1234567890"_s, u"986.1234567890"_s} << QString();
    // "9.5123456789012" has its dot at index 1, so the tail "5123456789012" is kept; adding "3."
    // puts a dot at index 13 after "123", giving 123.ABCDEFGHIJ.
    QTest::newRow("dot among the first three characters is passed over")
        << QByteArrayList{"9.5123456789012", "3.ABCDEFGHIJ"}
        << QStringList{u"-"_s, u"123.ABCDEFGHIJ"_s} << QString();
    QTest::newRow("dot at the very start, tag behind it")
        << QByteArrayList{".ab985.1234567890"} << QStringList{u"985.1234567890"_s} << QString();
    QTest::newRow("status texts and noise wait for a tag")
        << QByteArrayList{" LOOKING\r\n", " No ID Found\r\n", "AVID/FECAVA/ISO 3D9.00000A1B2C"}
        << QStringList{u"-"_s, u"-"_s, u"3D9.00000A1B2C"_s} << QString();
    QTest::newRow("incomplete data wait")
        << QByteArrayList{"985.123456789"} << QStringList{u"-"_s} << u"985.123456789"_s;
    // The 26 letters shrink to their last 13; "985" and ".1234567890" then complete a tag.
    QTest::newRow("without a dot only the last 13 characters stay")
        << QByteArrayList{"abcdefghijklmnopqrstuvwxyz", "985", ".1234567890"}
        << QStringList{u"-"_s, u"-"_s, u"985.1234567890"_s} << QString();
    // The "98" at the end of the noisy chunk survives the trim because only the tail is kept.
    QTest::newRow("a tag started before the cut is still found")
        << QByteArrayList{"garbage garbage 98", "5.1234", "567890"}
        << QStringList{u"-"_s, u"-"_s, u"985.1234567890"_s} << QString();
}

void TestTagCutter::chunkSequences() {
    QFETCH(QByteArrayList, chunks);
    QFETCH(QStringList, tags);
    QFETCH(QString, bufferAfter);
    // Each row needs exactly one expected result for each chunk.
    QCOMPARE(chunks.size(), tags.size());

    TagCutter cutter;
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        const auto tag = cutter.feed(chunks[i]);
        // value_or maps "no tag" to "-", matching the marker used in the rows.
        QCOMPARE(tag.value_or(u"-"_s), tags[i]);
        // After a feed that gives no tag, the buffer must fit in keptLength; after a tag it is not
        // bounded by this check.
        QVERIFY(cutter.buffer().size() <= TagCutter::keptLength || !tag);
    }
    QCOMPARE(cutter.buffer(), bufferAfter);
}

void TestTagCutter::tagPassedOverGoesOnLooking() {
    // A tag nobody takes is passed over; a later one in the same buffer may still be taken.
    TagCutter cutter;
    QStringList offered;
    // The callback is asked about each complete tag in order; false passes the tag over and true
    // takes it, and feed returns the tag that was taken.
    const auto tag = cutter.feed("985.1234567890 986.1234567890", [&](const QString& t) {
        offered << t;
        return t.startsWith(u"986"_s);
    });
    QCOMPARE(offered, (QStringList{u"985.1234567890"_s, u"986.1234567890"_s}));
    QCOMPARE(tag, std::optional<QString>(u"986.1234567890"_s));
    QVERIFY(cutter.buffer().isEmpty());

    // Nothing taken at all: the buffer keeps only what can still start a tag.
    QVERIFY(!cutter.feed("985.1234567890", [](const QString&) { return false; }));
    // With nothing taken, the leading 9 is cut off, leaving 13 characters that could still begin a
    // tag.
    QCOMPARE(cutter.buffer(), u"85.1234567890"_s);
}

void TestTagCutter::noiseIsDropped_data() {
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QString>("tag"); // "-" for none
    // Going by the rows, this counts tag-shaped candidates thrown out for a character outside
    // printable ASCII, not noise bytes: the escape-sequence row has noise but a count of 0.
    QTest::addColumn<qint64>("dropped");

    QTest::newRow("NUL in the ID")
        << QByteArray("985.12345_7890").replace('_', '\0') << u"-"_s << qint64(1);
    QTest::newRow("byte above ASCII in the prefix")
        << QByteArray("9_5.1234567890").replace('_', '\xe9') << u"-"_s << qint64(1);
    // The DEL is the tenth character after the dot, so the one candidate fails and is counted.
    QTest::newRow("DEL at the end") << QByteArray("985.123456789\x7f") << u"-"_s << qint64(1);
    QTest::newRow("escape sequence before a tag")
        << QByteArray("\x1b[2J985.1234567890") << u"985.1234567890"_s << qint64(0);
    // The dot at index 3 after three control bytes frames a candidate of ten control characters;
    // that candidate is dropped, and the real tag behind it is still found.
    QTest::newRow("noise, then a tag in the same chunk")
        << QByteArray("\x01\x02\x03.\x04\x05\x06\x07\x08\t\n\x0b\x0c\r985.1234567890")
        << u"985.1234567890"_s << qint64(1);
}

void TestTagCutter::noiseIsDropped() {
    QFETCH(QByteArray, chunk);
    TagCutter cutter;
    QStringList offered;
    const auto tag = cutter.feed(chunk, [&](const QString& t) {
        offered << t;
        return true;
    });
    QTEST(tag.value_or(u"-"_s), "tag");
    // The taker sees only the returned tag, so a dropped candidate never reaches it.
    QCOMPARE(offered, tag ? QStringList{*tag} : QStringList());
    QTEST(cutter.dropped(), "dropped");
}

void TestTagCutter::randomBytesGiveNoUnprintableTag() {
    // A fixed seed makes the same noise on every run.
    QRandomGenerator random(22);
    // 256,000 random bytes fed in 100-byte slices give 2,560 feed calls.
    QByteArray noise(256 * 1000, Qt::Uninitialized);
    for (char& byte : noise)
        byte = char(random.bounded(256));
    TagCutter cutter;
    qint64 unprintable = 0;
    for (qsizetype at = 0; at < noise.size(); at += 100) {
        const QByteArrayView chunk = QByteArrayView(noise).sliced(at, 100);
        cutter.feed(chunk, [&](const QString& tag) {
            // Any offered tag with a character outside 0x20 to 0x7E counts as a failure.
            if (std::any_of(tag.cbegin(), tag.cend(),
                            [](QChar c) { return c.unicode() < 0x20 || c.unicode() > 0x7E; }))
                ++unprintable;
            return true;
        });
    }
    QCOMPARE(unprintable, 0);
    // At least one candidate must have been dropped, so the zero above comes from real rejections
    // and not from a lack of candidates.
    QVERIFY(cutter.dropped() > 0);
}

void TestTagCutter::megabyteOfGarbageStaysBounded() {
    TagCutter cutter;
    QByteArray garbage(4096, '\0');
    for (qsizetype i = 0; i < garbage.size(); ++i)
        garbage[i] = char("0123456789ABCDEF\r\n \x7f"[i % 20]);
    // 256 feeds of 4096 bytes make one mebibyte; after each one the buffer sits at exactly
    // keptLength.
    for (int sent = 0; sent < 1024 * 1024; sent += int(garbage.size())) {
        QVERIFY(!cutter.feed(garbage));
        QCOMPARE(cutter.buffer().size(), TagCutter::keptLength);
    }
    // One chunk of a megabyte: the storage it needed is given back.
    QVERIFY(!cutter.feed(QByteArray(1024 * 1024, 'x')));
    // A capacity under 1024 shows that the cutter gave up the megabyte of storage after trimming,
    // not just the size.
    QVERIFY(cutter.buffer().capacity() < 1024);
    // And a tag after it is still read.
    QCOMPARE(cutter.feed("985.1234567890").value_or(QString()), u"985.1234567890"_s);
}

QTEST_GUILESS_MAIN(TestTagCutter)
#include "tst_tagcutter.moc"
