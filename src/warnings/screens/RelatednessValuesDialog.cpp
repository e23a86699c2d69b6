/*
 * Shows one relatedness distribution result. The thresholds text is on the left; on the right, for
 * the population chosen in the combo, is a step histogram of pair counts with the threshold drawn
 * as a red line when there is one, and a note below. The dialog keeps a reference to the result,
 * so the result must outlive it. showPopulation rebuilds the chart from scratch on every change of
 * the combo.
 */
#include "warnings/screens/RelatednessValuesDialog.h"

#include "warnings/FlagSettings.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

RelatednessValuesDialog::RelatednessValuesDialog(
    const RelatednessDistribution::Result& distribution, QWidget* parent)
    : QDialog(parent)
    , m_distribution(distribution) {
    setObjectName(u"relatednessValuesDialog"_s);
    setWindowTitle(u"Relatedness Thresholds"_s);

    m_thresholdsView = new QPlainTextEdit(
        FlagSettings::thresholdsText(distribution.thresholds(), distribution.metric));
    m_thresholdsView->setObjectName(u"thresholdsView"_s);
    m_thresholdsView->setReadOnly(true);
    m_thresholdsView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_thresholdsView->setMaximumWidth(260);

    m_thresholdsPopulationCombo = new QComboBox;
    m_thresholdsPopulationCombo->setObjectName(u"thresholdsPopulationCombo"_s);
    // Items are added in population order, so a combo index is also an index into populations; a
    // population with an empty name is labelled as all individuals.
    for (const auto& p : distribution.populations)
        m_thresholdsPopulationCombo->addItem(p.name.isEmpty() ? u"(all individuals)"_s : p.name);

    m_chart = new QChart;
    m_chart->legend()->hide();
    auto* view = new QChartView(m_chart);
    view->setObjectName(u"distributionChartView"_s);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(480, 320);

    m_distributionNoteLabel = new QLabel;
    m_distributionNoteLabel->setObjectName(u"distributionNoteLabel"_s);
    m_distributionNoteLabel->setWordWrap(true);

    auto* right = new QVBoxLayout;
    right->addWidget(m_thresholdsPopulationCombo);
    right->addWidget(view, 1);
    right->addWidget(m_distributionNoteLabel);
    auto* body = new QHBoxLayout;
    body->addWidget(m_thresholdsView);
    body->addLayout(right, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_thresholdsPopulationCombo, &QComboBox::currentIndexChanged, this,
            &RelatednessValuesDialog::showPopulation);
    // The items were added before the signal was connected, so no change was reported; the first
    // population is drawn here by hand.
    if (!distribution.populations.isEmpty())
        showPopulation(0);
}

void RelatednessValuesDialog::showPopulation(int index) {
    m_chart->removeAllSeries();
    for (QAbstractAxis* axis : m_chart->axes())
        m_chart->removeAxis(axis);
    // An index of -1, as when the combo is empty, leaves the chart blank.
    if (index < 0 || index >= m_distribution.populations.size())
        return;
    const RelatednessDistribution::Population& p = m_distribution.populations[index];

    const bool shared = m_distribution.metric == RelatednessMetric::SharedAlleles;
    // Pairs per value as steps, zero between the values that occur.
    auto* counts = new QLineSeries;
    counts->setName(u"Pairs"_s);
    quint64 highest = 0;
    for (auto it = p.counts.begin(); it != p.counts.end(); ++it) {
        const auto [k, c] = *it;
        // Keys count thousandths: k = 250 is drawn at x = 0.25 as a bar 0.001 wide, from 0.2495 to
        // 0.2505.
        const double x = double(k) / 1000.0;
        // The line drops to zero only around gaps. With keys 250, 251 and 254, it rises at 0.2495,
        // runs across 250 and 251 without a drop, falls at 0.2515, then rises again at 0.2535.
        if (it == p.counts.begin() || std::prev(it)->first + 1 < k)
            counts->append(x - 0.0005, 0.0);
        highest = std::max(highest, c);
        counts->append(x - 0.0005, double(c));
        counts->append(x + 0.0005, double(c));
        if (const auto next = std::next(it); next == p.counts.end() || next->first > k + 1)
            counts->append(x + 0.0005, 0.0);
    }
    m_chart->addSeries(counts);

    // The proportion of shared alleles runs from 0 to 1; an estimate over whatever its values
    // span, 0 and 1 included.
    double low = 0.0, high = 1.0;
    // For an estimate, the axis widens 0.05 past any value outside 0 to 1: a lowest key of -120
    // gives low = -0.17, while a highest key of 900 leaves high at 1.
    if (!shared && !p.counts.empty()) {
        low = std::min(low, double(p.counts.begin()->first) / 1000.0 - 0.05);
        high = std::max(high, double(p.counts.rbegin()->first) / 1000.0 + 0.05);
    }
    auto* x = new QValueAxis;
    x->setRange(low, high);
    x->setLabelFormat(u"%.1f"_s);
    x->setTitleText(
        shared ? u"Relatedness (proportion of shared alleles)"_s
               : u"Relatedness (%1)"_s.arg(RelatednessMetrics::displayName(m_distribution.metric)));
    auto* y = new QValueAxis;
    // The top sits 5% above the tallest count and is never below 1, so an empty histogram still
    // has a scale.
    y->setRange(0.0, std::max(1.0, double(highest) * 1.05));
    y->setLabelFormat(u"%.0f"_s);
    y->setTitleText(u"Pairs"_s);
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(y, Qt::AlignLeft);
    counts->attachAxis(x);
    counts->attachAxis(y);

    const QString withoutValue = RelatednessDistribution::emptyValueText(m_distribution.metric);
    QString note = u"%1 pair values"_s.arg(p.values);
    // Pairs without a value are counted in the total but have no key in counts, so the histogram
    // leaves them out.
    if (p.empty > 0)
        note += u", of which %1 %2 (not drawn; they sort first)"_s.arg(p.empty).arg(withoutValue);
    if (const auto t = p.threshold()) {
        auto* cut = new QLineSeries;
        cut->setName(u"Threshold"_s);
        cut->setColor(Qt::red);
        // A vertical line at the threshold, from 0 to the top of the y axis.
        cut->append(double(*t), 0.0);
        cut->append(double(*t), y->max());
        m_chart->addSeries(cut);
        cut->attachAxis(x);
        cut->attachAxis(y);
        note += u". Threshold %1."_s.arg(double(*t), 0, 'f', 3);
    } else {
        note += u". No threshold: the value at the Maximum Percentile belongs to a pair %1."_s.arg(
            withoutValue);
    }
    m_chart->setTitle(m_thresholdsPopulationCombo->itemText(index));
    m_distributionNoteLabel->setText(note);
}
