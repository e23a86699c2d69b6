#pragma once

#include <QObject>
#include <QString>

#include <array>

// The colour of a female, male or relatedness box on the board. A box's colour is never stored:
// it follows from the row's Mated mark and from whether the box holds the last scanned ID.
enum class BoxColour {
    Window, // not mated, not the last scanned ID
    Yellow, // not mated, the last scanned ID
    Red,    // mated, not the last scanned ID
    Orange, // mated, the last scanned ID
};

// The values of one pair on a board row. Every value is text, as the board shows it.
struct BoardPair {
    QString femaleId;    // femaleEdit
    QString maleId;      // maleEdit
    QString relatedness; // relatednessEdit: "0.000" or "NA"
    // Not shown on the board; recorded with the pair.
    QString femaleLoci;
    QString maleLoci;
    QString femalePop;
    QString malePop;
    QString femaleCohort;
    QString maleCohort;

    friend bool operator==(const BoardPair&, const BoardPair&) = default;
};

// One of the ten board rows: the shown pair (recorded to the matings table) and the natural pair
// at the same position (recorded to matings_nonopt), with the operator's marks.
struct BoardRow {
    bool inUse = false; // the row's controls are shown
    QString familyId;   // familyIdLabel
    QString maleNumber; // maleNumberLabel: the male's 1-based slot on the Individual Input screen
    BoardPair shown;
    BoardPair natural;
    QString flagText;            // the warnings, each followed by "\n\n"; empty when none
    QString optimized;           // "YES", "REOPTIMIZED" or "NO"
    bool mated = false;          // matedCheck
    bool releasedFemale = false; // releaseFemaleCheck
    bool releasedMale = false;   // releaseMaleCheck
    bool femaleScanned = false;  // the female box held the last scanned ID when last highlighted
    bool maleScanned = false;

    friend bool operator==(const BoardRow&, const BoardRow&) = default;
};

// The mating board of the main screen: ten rows, their comments and the board-level fields.
// A plain model without widgets; the board view shows it and forwards the operator's clicks.
class MatingBoard : public QObject {
    Q_OBJECT
public:
    static constexpr int rowCount = 10;

    explicit MatingBoard(QObject* parent = nullptr);

    const BoardRow& row(int r) const { return m_rows.at(size_t(r)); }
    // Writes a row as Proceed does: every field but the marks, which keep their values; the row
    // is put in use. The highlight states stay as they were until the next scan.
    void fillRow(int r, const BoardRow& values);
    // Puts back a row as it was saved, marks and comment included; the highlight is cleared.
    void restoreRow(int r, const BoardRow& values, const QString& comment);
    // Takes rows from..9 out of use and empties their female and male IDs (marks keep values).
    void hideRowsFrom(int from);

    // Rows in use are always rows 0..N-1.
    int rowsInUse() const;
    // Rows in use whose Mated mark is ticked.
    int matedRowsInUse() const;
    // A row counts as mated when its female box is red or orange.
    bool isMated(int r) const { return row(r).mated; }

    void setMated(int r, bool mated);
    void setReleasedFemale(int r, bool released);
    void setReleasedMale(int r, bool released);

    BoxColour femaleColour(int r) const;
    BoxColour maleColour(int r) const;
    // Red for a mated pair, window background otherwise.
    BoxColour relatednessColour(int r) const;

    // Moves the highlight to the boxes of the rows in use whose ID equals `currentId` exactly;
    // every other box loses its highlight.
    void highlightTag(const QString& currentId);

    // Board-level fields.
    QString averageRelatedness() const { return m_average; } // averageRelatednessEdit
    bool averageShown() const {
        return m_averageShown;
    } // averageRelatednessEdit and averageRelatednessLabel
    void setAverage(const QString& text, bool shown = true);
    QString matingDesign() const { return m_matingDesign; } // the design's caption
    void setMatingDesign(const QString& design);
    // The name of the relatedness metric the rows' values were computed with; recording writes it
    // whatever the metric list shows by then.
    QString metric() const { return m_metric; }
    void setMetric(const QString& metric);

    // Comments belong to row positions, not to animals: a refill keeps them.
    QString comment(int r) const { return m_comments.at(size_t(r)); }
    int commentRow() const { return m_commentRow; } // the row whose comment dialog is open
    void setCommentRow(int r);
    // The comment of the row whose dialog is open.
    QString loadComment() const;
    void addComment(const QString& text);
    void removeComment();

    // After the mated rows have been recorded: the rows in use are emptied and taken out of use,
    // their marks cleared, all ten comments emptied and the average emptied (it stays shown).
    // The natural pairs and other hidden fields keep their values until the next Proceed.
    void clearAfterRecording();

signals:
    void rowChanged(int r);
    void boardFieldsChanged();

private:
    BoardRow& mutableRow(int r) { return m_rows.at(size_t(r)); }

    std::array<BoardRow, rowCount> m_rows;
    std::array<QString, rowCount> m_comments;
    QString m_average;
    bool m_averageShown = false;
    QString m_matingDesign;
    QString m_metric;
    int m_commentRow = 0;
};
