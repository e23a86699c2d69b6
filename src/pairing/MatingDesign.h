#pragma once

#include <QList>
#include <QString>

#include <optional>

// The five mating designs and what each offers and requires: males per female, the numbers of
// females and males the main screen offers, the defaults, the caption of the Individual Input
// screen and the checks made before that screen opens. Shared by the main screen, Proceed and
// pairloom-cli so that the rules live in one place.
class MatingDesign {
public:
    static constexpr int count = 5;

    // Index 0..4 as on the main screen: "1 to 1", "1 to 2", "2 to 2", "1 to 3", "3 to 3".
    // An index out of range is a programming error (asserted) and yields "1 to 1".
    static const MatingDesign& byIndex(int index);
    // The design whose name is `name` ("1 to 1", ...), compared exactly; nullptr when none.
    static const MatingDesign* byName(const QString& name);

    int index() const { return m_index; }
    QString name() const;
    // k: 1, 2, 2, 3, 3. In the group designs also the number of females and males in a group.
    int malesPerFemale() const { return m_malesPerFemale; }
    bool isGroupDesign() const { return m_groupDesign; }

    QList<int> femaleCounts() const;
    QList<int> maleCounts() const;
    int defaultFemales() const { return m_defaultFemales; }
    int defaultMales() const { return m_defaultMales; }
    // "1 to 1 Mating Design", shown by designCaptionLabel.
    QString caption() const;
    // "1 female to 1 male mating design", the tooltip of the design's option.
    QString toolTip() const;

    // Female positions in use for a number of females: females * k.
    int positions(int females) const { return females * m_malesPerFemale; }
    // True when both numbers are among those the design offers.
    bool offers(int females, int males) const;

    // The check made before the Individual Input screen opens: the text of the "Input Error"
    // box when the numbers do not suit the design, nothing when they do.
    std::optional<QString> checkNumbers(int females, int males) const;
    static QString inputErrorTitle();

private:
    MatingDesign(int index, int malesPerFemale, bool groupDesign, int defaultFemales,
                 int defaultMales)
        : m_index(index)
        , m_malesPerFemale(malesPerFemale)
        , m_groupDesign(groupDesign)
        , m_defaultFemales(defaultFemales)
        , m_defaultMales(defaultMales) {}

    int m_index;
    int m_malesPerFemale;
    bool m_groupDesign;
    int m_defaultFemales;
    int m_defaultMales;
};
