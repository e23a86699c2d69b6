/*
 * Holds the ten board rows and their comments as a model without widgets. A change to a row emits
 * rowChanged with its index, and a change to a board-level field emits boardFieldsChanged. Proceed
 * writes rows through fillRow, a start-up restore goes through restoreRow, scans move the
 * highlight through highlightTag, and recording ends with clearAfterRecording. Comment edits act
 * on the row last chosen by setCommentRow.
 */
#include "board/MatingBoard.h"

#include <algorithm>

namespace {

// Mated picks the hue and the scan picks the shade: mated and scanned is Orange, mated alone Red,
// scanned alone Yellow, neither Window.
BoxColour idBoxColour(bool mated, bool scanned) {
    if (mated)
        return scanned ? BoxColour::Orange : BoxColour::Red;
    return scanned ? BoxColour::Yellow : BoxColour::Window;
}

} // namespace

MatingBoard::MatingBoard(QObject* parent)
    : QObject(parent) {
    // Each slot starts with its 1-based number, so row 0 shows "1" and row 9 shows "10".
    for (int r = 0; r < rowCount; ++r)
        mutableRow(r).maleNumber = QString::number(r + 1);
}

void MatingBoard::fillRow(int r, const BoardRow& values) {
    BoardRow& target = mutableRow(r);
    // The marks and highlight flags are copied from the current row, so a row ticked Mated before
    // a refill is still ticked after it.
    BoardRow filled = values;
    filled.inUse = true;
    filled.mated = target.mated;
    filled.releasedFemale = target.releasedFemale;
    filled.releasedMale = target.releasedMale;
    filled.femaleScanned = target.femaleScanned;
    filled.maleScanned = target.maleScanned;
    target = filled;
    emit rowChanged(r);
}

void MatingBoard::restoreRow(int r, const BoardRow& values, const QString& comment) {
    BoardRow& target = mutableRow(r);
    target = values;
    // The saved highlight flags are dropped, so a restored board starts with no box highlighted
    // until the next scan.
    target.femaleScanned = false;
    target.maleScanned = false;
    m_comments.at(size_t(r)) = comment;
    emit rowChanged(r);
}

void MatingBoard::hideRowsFrom(int from) {
    // A negative start is clamped to 0, so hideRowsFrom(-1) takes all ten rows out of use.
    for (int r = std::max(from, 0); r < rowCount; ++r) {
        BoardRow& target = mutableRow(r);
        target.inUse = false;
        target.shown.femaleId.clear();
        target.shown.maleId.clear();
        emit rowChanged(r);
    }
}

int MatingBoard::rowsInUse() const {
    int n = 0;
    for (const BoardRow& r : m_rows)
        n += r.inUse ? 1 : 0;
    return n;
}

int MatingBoard::matedRowsInUse() const {
    int n = 0;
    for (const BoardRow& r : m_rows)
        n += (r.inUse && r.mated) ? 1 : 0;
    return n;
}

void MatingBoard::setMated(int r, bool mated) {
    if (row(r).mated == mated)
        return;
    mutableRow(r).mated = mated;
    emit rowChanged(r);
}

void MatingBoard::setReleasedFemale(int r, bool released) {
    if (row(r).releasedFemale == released)
        return;
    mutableRow(r).releasedFemale = released;
    emit rowChanged(r);
}

void MatingBoard::setReleasedMale(int r, bool released) {
    if (row(r).releasedMale == released)
        return;
    mutableRow(r).releasedMale = released;
    emit rowChanged(r);
}

BoxColour MatingBoard::femaleColour(int r) const {
    return idBoxColour(row(r).mated, row(r).femaleScanned);
}

BoxColour MatingBoard::maleColour(int r) const {
    return idBoxColour(row(r).mated, row(r).maleScanned);
}

BoxColour MatingBoard::relatednessColour(int r) const {
    return row(r).mated ? BoxColour::Red : BoxColour::Window;
}

void MatingBoard::highlightTag(const QString& currentId) {
    // An empty Current ID box names no animal, so it highlights nothing.
    const int n = rowsInUse();
    // Only rows 0..N-1 are visited, which relies on rows in use being a prefix. A row whose flags
    // already match emits nothing, so a rescan of the same ID sends no signals.
    for (int r = 0; r < n; ++r) {
        BoardRow& target = mutableRow(r);
        const bool female = !currentId.isEmpty() && target.shown.femaleId == currentId;
        const bool male = !currentId.isEmpty() && target.shown.maleId == currentId;
        if (female == target.femaleScanned && male == target.maleScanned)
            continue;
        target.femaleScanned = female;
        target.maleScanned = male;
        emit rowChanged(r);
    }
}

void MatingBoard::setAverage(const QString& text, bool shown) {
    // boardFieldsChanged is emitted even when the new values equal the old ones.
    m_average = text;
    m_averageShown = shown;
    emit boardFieldsChanged();
}

void MatingBoard::setMatingDesign(const QString& design) {
    m_matingDesign = design;
    emit boardFieldsChanged();
}

void MatingBoard::setMetric(const QString& metric) {
    m_metric = metric;
    emit boardFieldsChanged();
}

void MatingBoard::setCommentRow(int r) {
    Q_ASSERT(r >= 0 && r < rowCount);
    m_commentRow = r;
}

QString MatingBoard::loadComment() const {
    return comment(m_commentRow);
}

void MatingBoard::addComment(const QString& text) {
    // Writes to the row last passed to setCommentRow, or row 0 until one is set.
    m_comments.at(size_t(m_commentRow)) = text;
    emit rowChanged(m_commentRow);
}

void MatingBoard::removeComment() {
    m_comments.at(size_t(m_commentRow)).clear();
    emit rowChanged(m_commentRow);
}

void MatingBoard::clearAfterRecording() {
    for (int r = 0; r < rowCount; ++r) {
        BoardRow& target = mutableRow(r);
        // Only rows in use lose their pair and marks, and rows out of use keep theirs. However,
        // every row's comment is cleared and every row emits rowChanged.
        if (target.inUse) {
            target.inUse = false;
            target.shown.femaleId.clear();
            target.shown.femaleLoci.clear();
            target.maleNumber = QString::number(r + 1);
            target.shown.maleId.clear();
            target.shown.maleLoci.clear();
            target.shown.relatedness.clear();
            target.optimized.clear();
            target.flagText.clear();
            target.mated = false;
            target.releasedFemale = false;
            target.releasedMale = false;
        }
        m_comments.at(size_t(r)).clear();
        emit rowChanged(r);
    }
    // m_averageShown is left as it was, so the emptied average stays visible.
    m_average.clear();
    emit boardFieldsChanged();
}
