#pragma once

#include "pairing/MatingDesign.h"
#include "pairing/RelatednessMetric.h"

#include <QList>
#include <QString>

#include <optional>

// One female position of the Individual Input screen as Proceed reads it.
struct ProceedFemalePosition {
    // The female ID box; only the first position of each female's block shows one, and the IDs
    // of the other positions are not read.
    QString id;
    QString familyId; // without the family ID prefix
    // The family ID box is disabled because the position's pair on the board is mated.
    bool locked = false;
    QString population;
    int cohort = 0;
};

// One male slot of the Individual Input screen as Proceed reads it.
struct ProceedMaleSlot {
    QString id;
    bool use = true;     // the Use mark
    bool locked = false; // disabled because the male's pair on the board is mated
    QString population;
    int cohort = 0;

    // Left out of the pairing: the Use mark is off or the male is already mated.
    bool disabled() const { return !use || locked; }
};

// Everything Proceed takes from the Individual Input and main screens: the slots in use, the
// design and numbers, and whether to optimize. The screen's candidate slots fill it.
struct ProceedInput {
    int designIndex = 0; // 0..4 as on the main screen
    int females = 0;     // the number of females chosen on the main screen
    int males = 0;       // the number of males chosen on the main screen
    bool optimize = true;
    // The relatedness measure chosen on the main screen.
    RelatednessMetric metric = RelatednessMetrics::defaultMetric;
    // The metric the population thresholds were calculated with (none when unknown); the
    // percentile warning is left out when it is not `metric`.
    std::optional<RelatednessMetric> thresholdsMetric = RelatednessMetric::SharedAlleles;
    QString familyIdPrefix; // put in front of every family ID; empty when not in use
    // Positions 0..females*k-1 and slots 0..males-1; missing entries count as empty.
    QList<ProceedFemalePosition> femalePositions;
    QList<ProceedMaleSlot> maleSlots;

    const MatingDesign& design() const { return MatingDesign::byIndex(designIndex); }
};
