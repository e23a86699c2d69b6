/*
 * Shows a genetic summary in a dialog: a table of per-population and per-cohort statistics, and
 * four charts (heterozygosity, relatedness, seasons and effective size). calculate runs
 * GeneticSummary::calculate under a progress window and, when a matings table is set, reads the
 * seasons. It then calls showGroups and showCharts, and showCharts ends with
 * showEffectiveSizeChart. m_groups and m_seasons are the shared state that the table, the charts
 * and exportCsv all read. Each redraw first clears its chart, so calling calculate again replaces
 * what was shown.
 */
#include "warnings/screens/GeneticSummaryDialog.h"

#include "database/engine/MatingDatabase.h"
#include "ui/FileChooser.h"
#include "ui/Prompter.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The view is given the chart and sets its name, antialiasing and a minimum size, so each tab has
// room for a plot.
QChartView* chartView(QChart* chart, const QString& name) {
    // Beside the plot the legend lists one series a line, so a population's name is not cut.
    chart->legend()->setAlignment(Qt::AlignRight);
    auto* view = new QChartView(chart);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(420, 300);
    return view;
}

// Three fixed decimals, e.g. 0.41 shows as "0.410"; a missing value leaves the cell blank.
QString cell(const std::optional<double>& v) {
    return v ? QString::number(*v, 'f', 3) : QString();
}

// Clears a chart and gives it a value axis at the bottom and one at the left.
std::pair<QValueAxis*, QValueAxis*> resetChart(QChart* chart, const QString& xTitle,
                                               const QString& yTitle) {
    // Series and axes from an earlier draw are removed first, so a redraw does not stack lines or
    // axes.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    auto* x = new QValueAxis;
    x->setTitleText(xTitle);
    // The x axis labels whole numbers (cohorts, seasons) and the y axis two decimals.
    x->setLabelFormat(u"%.0f"_s);
    auto* y = new QValueAxis;
    y->setTitleText(yTitle);
    y->setLabelFormat(u"%.2f"_s);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    return {x, y};
}

// Fits an axis around the values of its series with a margin; years and cohorts get a tick on
// every whole number (or every few, when there are many).
void fitAxis(QValueAxis* axis, double low, double high, bool whole) {
    // low above high means no value was seen (low still infinite, high minus infinite), so the
    // axis falls back to 0 to 1.
    if (low > high) {
        low = 0.0;
        high = 1.0;
    }
    if (!whole) {
        // The margin is a tenth of the span, at least 0.02: values 0.2 to 0.6 give 0.16 to 0.64,
        // and a single value 0.3 gives 0.28 to 0.32.
        const double margin = std::max(0.02, (high - low) * 0.1);
        axis->setRange(low - margin, high + margin);
        return;
    }
    // Half a unit on each side keeps the first and last cohort off the edge. Ticks start at low,
    // one every ceil(span / 10) units: 2000 to 2025 gives a tick every 3 years from 2000.
    axis->setRange(low - 0.5, high + 0.5);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(low);
    axis->setTickInterval(std::max(1.0, std::ceil((high - low) / 10.0)));
}

} // namespace

GeneticSummaryDialog::GeneticSummaryDialog(const DatabaseSettings& settings,
                                           RelatednessMetric metric, Prompter& prompter,
                                           FileChooser& chooser, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_metric(metric)
    , m_prompter(prompter)
    , m_chooser(chooser)
    , m_progress(parent, u"Genetic Summary"_s, u"Working out the genetic summary..."_s) {
    setObjectName(u"geneticSummaryDialog"_s);
    setWindowTitle(u"Genetic Summary"_s);

    // The table is read-only and has no row numbers.
    m_summaryTable = new QTableWidget;
    m_summaryTable->setObjectName(u"summaryTable"_s);
    m_summaryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_summaryTable->verticalHeader()->hide();
    m_summaryTable->setMinimumWidth(520);

    auto* metricLabel =
        new QLabel(u"Mean relatedness: %1"_s.arg(RelatednessMetrics::displayName(metric)));
    metricLabel->setObjectName(u"summaryMetricLabel"_s);

    m_heterozygosity = new QChart;
    m_relatedness = new QChart;
    m_seasonChart = new QChart;
    m_effectiveSizeChart = new QChart;
    auto* charts = new QTabWidget;
    charts->setObjectName(u"summaryChartTabs"_s);
    charts->addTab(chartView(m_heterozygosity, u"heterozygosityChartView"_s), u"Heterozygosity"_s);
    charts->addTab(chartView(m_relatedness, u"relatednessChartView"_s), u"Relatedness"_s);
    charts->addTab(chartView(m_seasonChart, u"seasonsChartView"_s), u"Seasons"_s);
    charts->addTab(chartView(m_effectiveSizeChart, u"effectiveSizeChartView"_s),
                   u"Effective size"_s);
    // Below the plot: a line per population and metric would leave the plot too narrow.
    m_effectiveSizeChart->legend()->setAlignment(Qt::AlignBottom);

    auto* left = new QVBoxLayout;
    left->addWidget(metricLabel);
    left->addWidget(m_summaryTable, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 3);
    body->addWidget(charts, 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QPushButton* exportButton =
        buttons->addButton(u"Export CSV..."_s, QDialogButtonBox::ActionRole);
    exportButton->setObjectName(u"exportCsvButton"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
    // Close, as the box's rejected signal, closes the dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(exportButton, &QPushButton::clicked, this, &GeneticSummaryDialog::exportCsv);
}

bool GeneticSummaryDialog::calculate() {
    // The callback returns the progress window's answer to the calculation, so a cancel there
    // stops it.
    m_progress.start();
    try {
        m_groups =
            GeneticSummary::calculate(m_settings, m_metric, [this](qint64 done, qint64 total) {
                return m_progress.report(done, total);
            });
        m_progress.finish();
        // A cancelled calculation returns false before the seasons are read or anything is drawn.
        if (m_groups.cancelled)
            return false;
        // Seasons are read only when a matings table is set; otherwise they stay empty and the
        // season charts have no points.
        m_seasons.clear();
        if (!m_settings.matingsTable.isEmpty()) {
            MatingDatabase db;
            db.open(m_settings.databasePath);
            m_seasons = GeneticSummary::seasons(db, m_settings);
        }
    } catch (const DatabaseError& e) {
        m_progress.finish();
        m_prompter.inform(u"Genetic Summary"_s, e.report(), Prompter::Icon::Critical);
        return false;
    }
    // Drawing waits until both the groups and the seasons are in place, because the charts use
    // both.
    showGroups();
    showCharts();
    return true;
}

void GeneticSummaryDialog::showGroups() {
    // The thirteen headers follow the order of the cells built below.
    const QStringList headers{u"Population"_s, u"Cohort"_s,        u"Animals"_s, u"Genotyped"_s,
                              u"Loci"_s,       u"Alleles/locus"_s, u"Ho"_s,      u"He"_s,
                              u"Fis"_s,        u"Mean r"_s,        u"Pairs"_s,   u"Ne(LD)"_s,
                              u"Ne 95% CI"_s};
    m_summaryTable->clear();
    m_summaryTable->setColumnCount(int(headers.size()));
    m_summaryTable->setHorizontalHeaderLabels(headers);
    m_summaryTable->setRowCount(int(m_groups.rows.size()));
    for (int r = 0; r < m_groups.rows.size(); ++r) {
        const GeneticSummary::GroupRow& g = m_groups.rows[r];
        // The effective sizes are read by the same index as rows; an index past their end gives a
        // default estimate and so an empty Ne.
        const LinkageDisequilibriumNe::Estimate ld = m_groups.effectiveSizes.value(r).estimate;
        // The interval is shown only when there is an Ne.
        const QString interval = ld.ne ? u"%1 to %2"_s.arg(GeneticSummary::neText(ld.neLow),
                                                           GeneticSummary::neText(ld.neHigh))
                                       : QString();
        const QStringList cells{g.population,
                                GeneticSummary::cohortText(g.cohort),
                                QString::number(g.animals),
                                QString::number(g.genotyped),
                                QString::number(g.loci),
                                cell(g.allelesPerLocus),
                                cell(g.ho),
                                cell(g.he),
                                cell(g.fis()),
                                cell(g.meanRelatedness),
                                QString::number(g.pairs),
                                GeneticSummary::neText(ld.ne),
                                interval};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The columns from Animals onwards hold numbers and are right-aligned.
            if (c >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A row without a cohort, a population's "all" row, is shown in bold.
            if (!g.cohort) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            m_summaryTable->setItem(r, c, item);
        }
    }
    m_summaryTable->resizeColumnsToContents();
}

void GeneticSummaryDialog::showCharts() {
    // By cohort, one line per population (and measure); the "all" rows are no point on a line.
    const auto [hx, hy] = resetChart(m_heterozygosity, u"Cohort"_s, u"Heterozygosity"_s);
    const auto [rx, ry] =
        resetChart(m_relatedness, u"Cohort"_s,
                   u"Mean relatedness (%1)"_s.arg(RelatednessMetrics::displayName(m_metric)));
    m_heterozygosity->setTitle(u"Expected (He) and observed (Ho) heterozygosity"_s);
    m_relatedness->setTitle(u"Mean relatedness by cohort"_s);
    // Infinite starting bounds let the first value set each minimum and maximum; a pair that is
    // never touched makes fitAxis fall back to 0 to 1.
    double cohortLow = std::numeric_limits<double>::infinity(), cohortHigh = -cohortLow;
    double hLow = cohortLow, hHigh = -cohortLow, rLow = cohortLow, rHigh = -cohortLow;
    QLineSeries *he = nullptr, *ho = nullptr, *r = nullptr;
    QString current;
    bool first = true;
    for (const GeneticSummary::GroupRow& g : m_groups.rows) {
        // Rows arrive grouped by population, so a change of name starts new He, Ho and relatedness
        // series. first starts the very first series even when that population's name is empty,
        // which equals current's starting value.
        if (first || g.population != current) {
            first = false;
            current = g.population;
            const QString name = current.isEmpty() ? u"all animals"_s : current;
            he = new QLineSeries;
            he->setName(u"He %1"_s.arg(name));
            ho = new QLineSeries;
            ho->setName(u"Ho %1"_s.arg(name));
            QPen dashed = ho->pen();
            dashed.setStyle(Qt::DashLine);
            ho->setPen(dashed);
            r = new QLineSeries;
            r->setName(name);
            for (QLineSeries* s : {he, ho}) {
                m_heterozygosity->addSeries(s);
                s->attachAxis(hx);
                s->attachAxis(hy);
            }
            m_relatedness->addSeries(r);
            r->attachAxis(rx);
            r->attachAxis(ry);
            // He has joined its chart before its colour is read, and Ho copies it, so a
            // population's two lines share a colour and differ only by the dash.
            ho->setColor(he->color());
        }
        // An "all" row still starts its population's series but adds no point.
        if (!g.cohort)
            continue;
        cohortLow = std::min(cohortLow, *g.cohort);
        cohortHigh = std::max(cohortHigh, *g.cohort);
        // He and Ho are plotted only in pairs, so the two lines have the same cohorts.
        if (g.he && g.ho) {
            he->append(*g.cohort, *g.he);
            ho->append(*g.cohort, *g.ho);
            hLow = std::min({hLow, *g.he, *g.ho});
            hHigh = std::max({hHigh, *g.he, *g.ho});
        }
        if (g.meanRelatedness) {
            r->append(*g.cohort, *g.meanRelatedness);
            rLow = std::min(rLow, *g.meanRelatedness);
            rHigh = std::max(rHigh, *g.meanRelatedness);
        }
    }
    fitAxis(hx, cohortLow, cohortHigh, true);
    fitAxis(rx, cohortLow, cohortHigh, true);
    fitAxis(hy, hLow, hHigh, false);
    fitAxis(ry, rLow, rHigh, false);

    // Per season and metric: the recorded pairs against the pairs as they came, and Nb.
    const auto [sx, sy] = resetChart(m_seasonChart, u"Season"_s, u"Mean relatedness"_s);
    m_seasonChart->setTitle(u"Recorded and natural mean relatedness, and Nb"_s);
    auto* nbAxis = new QValueAxis;
    nbAxis->setTitleText(u"Nb"_s);
    nbAxis->setLabelFormat(u"%.0f"_s);
    m_seasonChart->addAxis(nbAxis, Qt::AlignRight);
    // nbHigh starts at 1, so the Nb axis reaches at least 0 to 2.
    double sLow = std::numeric_limits<double>::infinity(), sHigh = -sLow;
    double vLow = sLow, vHigh = -sLow, nbHigh = 1.0;
    // Each metric has four series: recorded and natural mean relatedness on the left axis, and Nb
    // by families and by sex ratio on the Nb axis at the right.
    QHash<QString, std::array<QLineSeries*, 4>> byMetric;
    for (const GeneticSummary::SeasonRow& s : m_seasons) {
        if (!s.season)
            continue;
        auto& series = byMetric[s.metric];
        // A new hash entry holds four null pointers, so a null first series marks a metric seen
        // for the first time.
        if (!series[0]) {
            const QString metric = s.metric.isEmpty() ? u"no metric"_s : s.metric;
            series = {new QLineSeries, new QLineSeries, new QLineSeries, new QLineSeries};
            series[0]->setName(u"Recorded (%1)"_s.arg(metric));
            series[1]->setName(u"Natural (%1)"_s.arg(metric));
            series[2]->setName(u"Nb by families (%1)"_s.arg(metric));
            series[3]->setName(u"Nb by sex ratio (%1)"_s.arg(metric));
            QPen dashed = series[1]->pen();
            dashed.setStyle(Qt::DashLine);
            series[1]->setPen(dashed);
            QPen dotted = series[2]->pen();
            dotted.setStyle(Qt::DotLine);
            series[2]->setPen(dotted);
            QPen dashDotted = series[3]->pen();
            dashDotted.setStyle(Qt::DashDotLine);
            series[3]->setPen(dashDotted);
            for (int i = 0; i < 4; ++i) {
                m_seasonChart->addSeries(series[size_t(i)]);
                series[size_t(i)]->attachAxis(sx);
                series[size_t(i)]->attachAxis(i < 2 ? sy : nbAxis);
            }
        }
        const double x = *s.season;
        sLow = std::min(sLow, x);
        sHigh = std::max(sHigh, x);
        // Recorded and natural values are each plotted only where present, and together they set
        // the left axis range.
        for (int i = 0; i < 2; ++i) {
            const auto v = i == 0 ? s.meanRelatedness : s.meanNaturalRelatedness;
            if (!v)
                continue;
            series[size_t(i)]->append(x, *v);
            vLow = std::min(vLow, *v);
            vHigh = std::max(vHigh, *v);
        }
        for (int i = 2; i < 4; ++i) {
            if (const auto nb = i == 2 ? s.nb() : s.nbSexRatio()) {
                series[size_t(i)]->append(x, *nb);
                nbHigh = std::max(nbHigh, *nb);
            }
        }
    }
    fitAxis(sx, sLow, sHigh, true);
    fitAxis(sy, vLow, vHigh, false);
    // Ten percent of headroom, rounded up: an Nb of at most 45 gives an axis of 0 to 50.
    nbAxis->setRange(0.0, std::ceil(nbHigh * 1.1));
    showEffectiveSizeChart();
}

void GeneticSummaryDialog::showEffectiveSizeChart() {
    // Ne from linkage disequilibrium by cohort, one line per population with its 95% interval as
    // a band, and on the same axes Nb by season: a cohort's Ne(LD) estimates the parents of the
    // season it was spawned in. An infinite Ne is no point; an infinite bound runs off the top.
    const auto [x, y] =
        resetChart(m_effectiveSizeChart, u"Cohort / season"_s, u"Effective number"_s);
    y->setLabelFormat(u"%.0f"_s);
    m_effectiveSizeChart->setTitle(u"Ne(LD) by cohort (95% interval) and Nb by season"_s);
    // top starts at 1, so the y axis is at least 0 to 2 after the 1.6 headroom below.
    double xLow = std::numeric_limits<double>::infinity(), xHigh = -xLow, top = 1.0;
    struct Band {
        QLineSeries* ne;
        QLineSeries* low;
        QLineSeries* high;
    };
    QList<Band> bands;
    QString current;
    for (const GeneticSummary::EffectiveSizeRow& row : m_groups.effectiveSizes) {
        // Each change of population starts a band of three series: Ne, lower bound and upper
        // bound. bands.isEmpty starts the first band even for an empty name.
        if (bands.isEmpty() || row.population != current) {
            current = row.population;
            auto* ne = new QLineSeries;
            ne->setName(current.isEmpty() ? u"Ne(LD)"_s : current); // short: the legend is below
            ne->setPointsVisible(true);
            bands.append({ne, new QLineSeries, new QLineSeries});
        }
        const LinkageDisequilibriumNe::Estimate& e = row.estimate;
        // Rows without a cohort, without an Ne or with an infinite Ne add no point; only the Ne
        // values and Nb set top, not the bounds.
        if (!row.cohort || !e.ne || std::isinf(*e.ne))
            continue;
        xLow = std::min(xLow, *row.cohort);
        xHigh = std::max(xHigh, *row.cohort);
        top = std::max(top, *e.ne);
        bands.last().ne->append(*row.cohort, *e.ne);
        // A missing bound falls back to Ne, so the band narrows to the line at that cohort.
        bands.last().low->append(*row.cohort, e.neLow.value_or(*e.ne));
        bands.last().high->append(*row.cohort, e.neHigh.value_or(*e.ne));
    }
    QList<QLineSeries*> nbSeries;
    QHash<QString, QLineSeries*> nbByMetric;
    // The metrics are collected over every season row, with or without an Nb, and Nb names carry
    // the metric only when there is more than one.
    QSet<QString> metrics;
    for (const GeneticSummary::SeasonRow& s : m_seasons)
        metrics.insert(s.metric);
    for (const GeneticSummary::SeasonRow& s : m_seasons) {
        const auto nb = s.nb();
        if (!s.season || !nb)
            continue;
        QLineSeries*& series = nbByMetric[s.metric];
        if (!series) {
            series = new QLineSeries;
            series->setName(metrics.size() == 1
                                ? u"Nb"_s
                                : u"Nb (%1)"_s.arg(s.metric.isEmpty() ? u"no metric"_s : s.metric));
            series->setPointsVisible(true);
            series->setMarkerSize(8.0); // one season is one point
            QPen dotted = series->pen();
            dotted.setStyle(Qt::DotLine);
            series->setPen(dotted);
            nbSeries.append(series);
        }
        series->append(*s.season, *nb);
        xLow = std::min(xLow, double(*s.season));
        xHigh = std::max(xHigh, double(*s.season));
        top = std::max(top, *nb);
    }
    // Room above the estimates for the lower part of wide intervals, which are the rule with few
    // animals; the upper bounds beyond it are cut off.
    top = std::ceil(top * 1.6);
    for (const Band& b : std::as_const(bands)) {
        m_effectiveSizeChart->addSeries(b.ne);
        b.ne->attachAxis(x);
        b.ne->attachAxis(y);
        auto* band = new QAreaSeries(b.high, b.low);
        b.high->setParent(band); // the chart owns the band only
        b.low->setParent(band);
        QColor fill = b.ne->color();
        fill.setAlpha(50);
        band->setBrush(fill);
        band->setPen(Qt::NoPen);
        // Upper bounds are clamped to top, so an infinite or very wide bound runs along the top
        // edge of the band.
        for (int i = 0; i < b.high->count(); ++i)
            b.high->replace(i, b.high->at(i).x(), std::min(b.high->at(i).y(), top));
        m_effectiveSizeChart->addSeries(band);
        band->attachAxis(x);
        band->attachAxis(y);
        // The band's legend marker is hidden, so the legend lists only the Ne and Nb lines.
        for (QLegendMarker* marker : m_effectiveSizeChart->legend()->markers(band))
            marker->setVisible(false);
    }
    // The Nb series join the chart after every band.
    for (QLineSeries* s : std::as_const(nbSeries)) {
        m_effectiveSizeChart->addSeries(s);
        s->attachAxis(x);
        s->attachAxis(y);
    }
    fitAxis(x, xLow, xHigh, true);
    // The y range is fixed at 0 to top instead of fitted, so the clamped bands end at the top
    // edge.
    y->setRange(0.0, top);
}

void GeneticSummaryDialog::exportCsv() {
    const QString path = m_chooser.saveFileName(this, u"Export Genetic Summary"_s, QString(),
                                                {u"CSV files (*.csv)"_s, u"All files (*)"_s},
                                                u"CSV files (*.csv)"_s);
    // An empty path means the save dialog was cancelled, and nothing is written.
    if (path.isEmpty())
        return;
    // The CSV holds whatever m_groups and m_seasons last held; a failed write is reported with the
    // path and the error text.
    if (const Result written = GeneticSummary::writeCsv(path, m_groups, m_seasons); !written)
        m_prompter.inform(u"Export CSV"_s,
                          u"%1 could not be written: %2"_s.arg(path, written.error),
                          Prompter::Icon::Critical);
}
