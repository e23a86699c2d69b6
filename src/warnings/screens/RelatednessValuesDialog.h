#pragma once

#include "warnings/RelatednessDistribution.h"

#include <QDialog>

class QChart;
class QComboBox;
class QLabel;
class QPlainTextEdit;

// View Values after a calculation: the thresholds as lines of text, and beside them the
// histogram of one population's pair relatedness with its threshold marked, so the operator
// sees where the cut falls.
class RelatednessValuesDialog : public QDialog {
    Q_OBJECT
public:
    explicit RelatednessValuesDialog(const RelatednessDistribution::Result& distribution,
                                     QWidget* parent = nullptr);

    // Shows the histogram of the population at `index` of the distribution.
    void showPopulation(int index);
    QChart* chart() const { return m_chart; }

private:
    const RelatednessDistribution::Result& m_distribution;
    QPlainTextEdit* m_thresholdsView = nullptr;
    QComboBox* m_thresholdsPopulationCombo = nullptr;
    QChart* m_chart = nullptr;
    QLabel* m_distributionNoteLabel = nullptr;
};
