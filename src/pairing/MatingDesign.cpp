/*
 * Holds the five mating designs as one static array built on the first call to byIndex, with every
 * other lookup (name, tooltip, offered counts, checks) switching or indexing on the design's
 * index. The tables and switches here share the order of that array, so a design's index ties its
 * name, counts and checks together. Callers reach designs only through byIndex or byName.
 */
#include "pairing/MatingDesign.h"

#include <array>

namespace {

// Both ends are included, so range(1, 10) holds ten values; from greater than to gives an empty
// list.
QList<int> range(int from, int to) {
    QList<int> values;
    for (int v = from; v <= to; ++v)
        values.append(v);
    return values;
}

} // namespace

// A function-local static is built once, on first use; the arguments are index, males per female,
// group design, default females and default males.
const MatingDesign& MatingDesign::byIndex(int index) {
    // Built in a function so the private constructor stays private.
    static const std::array<MatingDesign, count> designs{
        MatingDesign(0, 1, false, 5, 5), MatingDesign(1, 2, false, 5, 10),
        MatingDesign(2, 2, true, 4, 4), MatingDesign(3, 3, false, 3, 9),
        MatingDesign(4, 3, true, 3, 3)};
    Q_ASSERT(index >= 0 && index < count);
    // Without asserts, an index out of range falls back to the first design rather than reading
    // past the array.
    if (index < 0 || index >= count)
        return designs[0];
    return designs[index];
}

// Linear search over the five names. The pointer refers into the static array, so it stays valid
// for the rest of the run.
const MatingDesign* MatingDesign::byName(const QString& name) {
    for (int i = 0; i < count; ++i) {
        if (byIndex(i).name() == name)
            return &byIndex(i);
    }
    return nullptr;
}

QString MatingDesign::name() const {
    // Entries follow the index order of byIndex.
    static const char* const names[count] = {"1 to 1", "1 to 2", "2 to 2", "1 to 3", "3 to 3"};
    return QString::fromLatin1(names[m_index]);
}

QList<int> MatingDesign::femaleCounts() const {
    switch (m_index) {
    case 0:
        return range(1, 10);
    case 1:
        return range(1, 5);
    case 2:
        // The group designs offer only female counts that fill whole groups of k: 2 or 4 for k =
        // 2, 3 for k = 3.
        return {2, 4};
    case 3:
        return range(1, 3);
    default:
        return {3};
    }
}

QList<int> MatingDesign::maleCounts() const {
    switch (m_index) {
    case 0:
    case 1:
        return range(1, 10);
    case 2:
        return range(2, 10);
    default:
        return range(3, 10);
    }
}

QString MatingDesign::caption() const {
    return name() + QStringLiteral(" Mating Design");
}

QString MatingDesign::toolTip() const {
    static const char* const tips[count] = {
        "1 female to 1 male mating design", "1 female to 2 males mating design",
        "2 females to 2 males mating design", "1 female to 3 males mating design",
        "3 females to 3 males mating design"};
    return QString::fromLatin1(tips[m_index]);
}

// Both lists are rebuilt on every call.
bool MatingDesign::offers(int females, int males) const {
    return femaleCounts().contains(females) && maleCounts().contains(males);
}

std::optional<QString> MatingDesign::checkNumbers(int females, int males) const {
    switch (m_index) {
    case 0:
        if (males < females)
            return QStringLiteral("In a 1 to 1 mating design the number of males must be equal "
                                  "to or greater than the number of females.");
        break;
    case 1:
        // Each female needs k distinct males: with 3 females and 5 males, 2 * 3 = 6 > 5 gives the
        // error.
        if (2 * females > males)
            return QStringLiteral("In a 1 to 2 mating design the number of males must be equal "
                                  "to or greater than twice the number of females.");
        break;
    case 2:
        if (males < females || females < 2 || females % 2 != 0)
            return QStringLiteral(
                "In a 2 to 2 mating design there must an even number of females greater than or "
                "equal to 2, and the number of males must be equal to or greater than the number "
                "of females.");
        break;
    case 3:
        if (3 * females > males)
            return QStringLiteral("In a 1 to 3 mating design the number of males must be equal "
                                  "to or greater than three times the number of females.");
        break;
    // Only index 4, "3 to 3", reaches this branch.
    default:
        if (females % 3 != 0 || males < females || females < 3)
            return QStringLiteral(
                "In a 3 to 3 mating design there must a multiple of three females greater than or "
                "equal to 3, and the number of males must be equal to or greater than the number "
                "of females.");
        break;
    }
    return std::nullopt;
}

QString MatingDesign::inputErrorTitle() {
    return QStringLiteral("Input Error");
}
