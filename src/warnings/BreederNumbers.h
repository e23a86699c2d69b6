#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Effective numbers of breeders of one season.
namespace BreederNumbers {

// From the recorded families: each sex's parents weighted by the share q_i of the families they
// are in, N = 1 / sum(q_i^2) per sex, then Nb = 4 Nf Nm / (Nf + Nm). `families` holds one
// (dam, sire) pair per family; IDs compare as given. None without a family.
std::optional<double> fromRecordedFamilies(const QList<std::pair<QString, QString>>& families);

// From the realized family sizes: per sex, N parents with k_i offspring each (zero included),
// mean k and variance V (over the N parents), Ne = (N k - 1) / (k - 1 + V / k) (Hill 1972, as
// Crow & Denniston 1988 write it for each sex), then Nb = 4 Nf Nm / (Nf + Nm). None when a sex
// has no offspring or a denominator is not positive.
std::optional<double> fromFamilySizes(const QList<int>& damOffspring,
                                      const QList<int>& sireOffspring);

// 4 Nf Nm / (Nf + Nm).
double combineSexes(double females, double males);

} // namespace BreederNumbers
