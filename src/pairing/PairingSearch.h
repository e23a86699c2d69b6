#pragma once

#include "pairing/Genotypes.h"
#include "pairing/PermutationTables.h"

#include <vector>

class MatingDesign;

// The pairing of one Proceed, one value per pairing position p = 1..nF, stored at index p-1.
struct PairingResult {
    // Pairing position whose female the row of position p shows (p itself except when the group
    // search moves females between groups).
    std::vector<int> shownPosition;
    // Enabled male (1..nM) paired with position p.
    std::vector<int> chosenMale;
    // Distance and relatedness of the chosen pair.
    std::vector<float> pairDistance;
    std::vector<float> pairRelatedness;
    // Enabled male paired with position p in the pairing as entered.
    std::vector<int> naturalMale;
    // Sum of the chosen pairs' distances as the search added them (32-bit, in position order).
    float bestSum = 0.0f;

    int positions() const { return static_cast<int>(chosenMale.size()); }
    bool isEmpty() const { return chosenMale.empty(); }
};

// Both searches keep the assignment with the greatest 32-bit sum of distances, added position by
// position with rounding after every addition; among equal sums the first in the tables' walk
// order wins, and when every sum is 0 the last one is taken. Distances must be finite and >= 0.
//
// Preconditions (the design checks ensure them; an empty result is returned otherwise):
// single search 1 <= nF <= nM <= 10; group search k in {2, 3}, nF = k * females and
// females <= nM <= 10, with females 2 or 4 for k = 2 and 3 for k = 3.

// Single search for "1 to 1", "1 to 2" and "1 to 3": walks `table` (permutation table nM).
PairingResult getMales(const PermutationTable& table, const DistanceMatrix& distances);

// Group search for "2 to 2" and "3 to 3": walks `table` (permutation table nM) for every female
// arrangement; `grouping` is the female grouping table, used with four females.
PairingResult getMalesRecip(const PermutationTable& table, const PermutationTable& grouping,
                            const DistanceMatrix& distances, int malesPerFemale, int females);

// The same results without walking the tables. The single search walks partial assignments
// depth-first in the tables' order and skips a branch only when it provably cannot hold a
// strictly greater sum (bounds that allow for the 32-bit rounding) or repeats a state already
// walked. The group search visits each distinct choice of the groups' males once, in the tables'
// order, where the table repeats it for every order of the unused males.
PairingResult getMalesFast(const DistanceMatrix& distances);
PairingResult getMalesRecipFast(const DistanceMatrix& distances, int malesPerFemale, int females);

// The pairing as entered: every position keeps its own female and its natural male.
PairingResult naturalPairing(const DistanceMatrix& distances, int malesPerFemale, bool groupDesign);

// Natural male of each position (1-based): p itself in the single designs; in the group designs
// the female's j-th position gets the j-th male of her group.
std::vector<int> naturalMales(int positions, int malesPerFemale, bool groupDesign);

bool singleSearchInputValid(const DistanceMatrix& distances);
bool groupSearchInputValid(const DistanceMatrix& distances, int malesPerFemale, int females);

enum class SearchMethod { Tables, Fast };

// The search the design calls for: the group search for "2 to 2" and "3 to 3", the single search
// otherwise. `females` is the number chosen on the main screen. The program uses the fast search;
// `tables` is needed only for SearchMethod::Tables. An empty result when the input breaks the
// preconditions above.
PairingResult optimizePairing(const MatingDesign& design, int females,
                              const DistanceMatrix& distances,
                              SearchMethod method = SearchMethod::Fast,
                              const PermutationTables* tables = nullptr);
