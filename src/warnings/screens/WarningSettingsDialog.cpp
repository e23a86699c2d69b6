/*
 * Edits the warning flags that FlagSettings holds. Each change on a widget goes to FlagSettings at
 * once, and refresh() then copies FlagSettings' values and enabled states back onto the widgets
 * with their signals blocked. The rules therefore live in FlagSettings, and the screen mirrors
 * them. Calculate works the thresholds out through FlagSettings under a progress dialog and keeps
 * the last result for View Values. Save hands the flags to saveFlags and closes only on success,
 * while Cancel, Escape or closing the window discard the changes.
 */
#include "warnings/screens/WarningSettingsDialog.h"

#include "ui/Prompter.h"
#include "warnings/FlagSettings.h"
#include "warnings/screens/RelatednessValuesDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

template <typename W>
W* named(W* widget, const QString& name, const QString& toolTip = QString()) {
    // The tooltip is set only when one is given.
    widget->setObjectName(name);
    if (!toolTip.isEmpty())
        widget->setToolTip(toolTip);
    return widget;
}

QLineEdit* centredBox(const QString& name, const QString& toolTip) {
    auto* box = named(new QLineEdit, name, toolTip);
    box->setAlignment(Qt::AlignCenter);
    box->setMaximumWidth(70);
    return box;
}

void setChecked(QCheckBox* box, bool on) {
    // Blocked so that refresh's writes do not fire toggled back into FlagSettings.
    const QSignalBlocker block(box);
    box->setChecked(on);
}

void setText(QLineEdit* box, const QString& text) {
    // Unchanged text is left alone, so while the operator types, the box is not rewritten and the
    // cursor is not moved to the end.
    if (box->text() == text)
        return;
    const QSignalBlocker block(box);
    box->setText(text);
}

} // namespace

WarningSettingsDialog::WarningSettingsDialog(FlagSettings& flags, SettingsFolder folder,
                                             PopulationThresholds& popRelVals, Prompter& prompter,
                                             QWidget* parent)
    : QDialog(parent)
    , m_flags(flags)
    , m_folder(std::move(folder))
    , m_popRelVals(popRelVals)
    , m_prompter(prompter)
    , m_progress(this, u"Relatedness Values"_s, u"Calculating relatedness values..."_s) {
    setObjectName(u"warningSettingsDialog"_s);
    setWindowTitle(u"Warning Flag Settings"_s);
    setModal(true);

    m_percentileWarningCheck = named(
        new QCheckBox(u"Individuals in a mating pair have a genetic relatedness above the "
                      "specified percentile among alll mating pairs in the population"_s),
        u"percentileWarningCheck"_s,
        u"Check to flag a mating where the pair-wise relatedness value between the female and "
        "male exceeds the relatedness value corresponding to the 'Maximum Percentile' for the "
        "population of the female"_s);
    const QString maxPercTip = u"The maximum percentile allowed for mating-pair relatedness as "
                               "derived from the distribution for all pair-wise relatedness "
                               "values for the population"_s;
    m_maxPercentileLabel =
        named(new QLabel(u"Maximum Percentile"_s), u"maxPercentileLabel"_s, maxPercTip);
    m_maxPercentileEdit = centredBox(u"maxPercentileEdit"_s, maxPercTip);
    const QString cohortsBackTip = u"The number of cohorts to go back from the present to be "
                                   "included in the calculation of the relatedness distribution "
                                   "for the population"_s;
    m_cohortsBackLabel =
        named(new QLabel(u"Cohorts to go Back"_s), u"cohortsBackLabel"_s, cohortsBackTip);
    m_cohortsBackEdit = centredBox(u"cohortsBackEdit"_s, cohortsBackTip);
    m_calculateValuesButton =
        named(new QPushButton(u"Calculate Relatedness Values"_s), u"calculateValuesButton"_s,
              u"Click to generate the pair-wise relatedness distribution for each "
              "population and calculate the value corresponding to the 'Maximum "
              "Percentile'"_s);
    m_viewValuesButton = named(new QPushButton(u"View Values"_s), u"viewValuesButton"_s,
                               u"Click to view relatedness values corresponding to the 'Maximum "
                               "Percentile' for each population"_s);
    m_minimumLociWarningCheck =
        named(new QCheckBox(u"One or both individuals in a mating pair have allelic information "
                            "for less then the minimum number of loci specified"_s),
              u"minimumLociWarningCheck"_s,
              u"Check to flag a mating where either the female and male have allelic information "
              "for less than the 'Minimum Number of Loci'"_s);
    const QString minLociTip = u"The minimum number of loci that an individual must be scored "
                               "for in order to avoid being flagged"_s;
    m_minimumLociLabel =
        named(new QLabel(u"Minimum Number of Loci"_s), u"minimumLociLabel"_s, minLociTip);
    m_minimumLociEdit = centredBox(u"minimumLociEdit"_s, minLociTip);
    m_previousMatingWarningCheck =
        named(new QCheckBox(u"Individuals in a mating pair have previously reproduced"_s),
              u"previousMatingWarningCheck"_s,
              u"Check to flag a mating where the female and male have previously been mated"_s);
    m_differentPopulationsWarningCheck =
        named(new QCheckBox(u"Individuals in a mating pair are from different populations"_s),
              u"differentPopulationsWarningCheck"_s,
              u"Check to flag a mating where the female and male are from different "
              "populations"_s);
    m_differentCohortsWarningCheck =
        named(new QCheckBox(u"Individuals in a mating pair are from different cohorts"_s),
              u"differentCohortsWarningCheck"_s,
              u"Check to flag a mating where the female and male are from different cohorts"_s);
    m_cancelButton = named(new QPushButton(u"Cancel"_s), u"cancelButton"_s,
                           u"Click to cancel changes made to the form"_s);
    m_saveButton = named(new QPushButton(u"Save"_s), u"saveButton"_s,
                         u"Click to save current warning settings"_s);
    m_saveButton->setStyleSheet(u"background-color: #c0ffc0"_s);
    // With auto-default off, Enter in one of the boxes does not press Save, Calculate or View
    // Values.
    m_saveButton->setAutoDefault(false);
    m_cancelButton->setAutoDefault(false);
    m_calculateValuesButton->setAutoDefault(false);
    m_viewValuesButton->setAutoDefault(false);

    auto* heading = named(new QLabel(u"Warn me if:"_s), u"warnMeIfLabel"_s);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    auto* percRow = new QHBoxLayout;
    percRow->addSpacing(24);
    percRow->addWidget(m_maxPercentileLabel);
    percRow->addWidget(m_maxPercentileEdit);
    percRow->addSpacing(12);
    percRow->addWidget(m_cohortsBackLabel);
    percRow->addWidget(m_cohortsBackEdit);
    percRow->addSpacing(12);
    percRow->addWidget(m_calculateValuesButton);
    percRow->addWidget(m_viewValuesButton);
    percRow->addStretch();
    m_thresholdsMetricLabel = named(new QLabel, u"thresholdsMetricLabel"_s,
                                    u"Thresholds are calculated with the relatedness metric chosen "
                                    "on the main screen and are used only with that metric"_s);
    m_thresholdsMetricLabel->setWordWrap(true);
    auto* metricRow = new QHBoxLayout;
    metricRow->addSpacing(24);
    metricRow->addWidget(m_thresholdsMetricLabel, 1);
    auto* lociRow = new QHBoxLayout;
    lociRow->addSpacing(24);
    lociRow->addWidget(m_minimumLociLabel);
    lociRow->addWidget(m_minimumLociEdit);
    lociRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();
    buttons->addWidget(m_saveButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_percentileWarningCheck);
    layout->addLayout(percRow);
    layout->addLayout(metricRow);
    layout->addWidget(m_minimumLociWarningCheck);
    layout->addLayout(lociRow);
    layout->addWidget(m_previousMatingWarningCheck);
    layout->addWidget(m_differentPopulationsWarningCheck);
    layout->addWidget(m_differentCohortsWarningCheck);
    layout->addSpacing(12);
    layout->addLayout(buttons);

    // clicked fires only for the operator's own clicks, never for refresh's writes. refresh
    // follows because FlagSettings may refuse the change or alter what else is enabled.
    connect(m_percentileWarningCheck, &QCheckBox::clicked, this, [this](bool on) {
        m_flags.setPercentileWarning(on, m_prompter);
        refresh();
    });
    connect(m_minimumLociWarningCheck, &QCheckBox::clicked, this, [this](bool on) {
        m_flags.setMinLociWarning(on, m_prompter);
        refresh();
    });
    // The percentile and cohort boxes are checked as the operator types; the minimum, which the
    // check rewrites as a whole number, once the operator leaves the box.
    connect(m_maxPercentileEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_flags.setMaxPerc(text, FlagSettings::Reason::Change, m_prompter);
        refresh();
    });
    connect(m_cohortsBackEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_flags.setCohortsBack(text, FlagSettings::Reason::Change, m_prompter);
        refresh();
    });
    connect(m_minimumLociEdit, &QLineEdit::editingFinished, this, [this] {
        // Leaving the box with its text as FlagSettings already holds it, including after refresh
        // rewrote it, checks nothing and raises no prompt.
        if (m_minimumLociEdit->text() == m_flags.values().minLoci)
            return;
        m_flags.setMinLoci(m_minimumLociEdit->text(), FlagSettings::Reason::Change, m_prompter);
        refresh();
    });
    // These three setters take no prompter, and no refresh follows them.
    connect(m_previousMatingWarningCheck, &QCheckBox::toggled, this,
            [this](bool on) { m_flags.setPrevMating(on); });
    connect(m_differentPopulationsWarningCheck, &QCheckBox::toggled, this,
            [this](bool on) { m_flags.setDiffPops(on); });
    connect(m_differentCohortsWarningCheck, &QCheckBox::toggled, this,
            [this](bool on) { m_flags.setDiffCohorts(on); });
    connect(m_calculateValuesButton, &QPushButton::clicked, this, &WarningSettingsDialog::calcDist);
    connect(m_viewValuesButton, &QPushButton::clicked, this, &WarningSettingsDialog::viewQuarts);
    connect(m_saveButton, &QPushButton::clicked, this, &WarningSettingsDialog::save);
    connect(m_cancelButton, &QPushButton::clicked, this, &WarningSettingsDialog::reject);

    refresh();
}

// Hiding the screen takes the focus from the minimum's box, which would check its text against a
// screen already half destroyed.
WarningSettingsDialog::~WarningSettingsDialog() {
    // Only the minimum's box is disconnected, because only its editingFinished can fire when the
    // focus goes; the other boxes react to textEdited.
    m_minimumLociEdit->disconnect(this);
}

void WarningSettingsDialog::refresh() {
    const FlagValues& v = m_flags.values();
    setChecked(m_percentileWarningCheck, v.percentileWarning);
    setText(m_maxPercentileEdit, v.maxPerc);
    setText(m_cohortsBackEdit, v.cohortsBack);
    setChecked(m_minimumLociWarningCheck, v.minLociWarning);
    setText(m_minimumLociEdit, v.minLoci);
    setChecked(m_previousMatingWarningCheck, v.prevMating);
    setChecked(m_differentPopulationsWarningCheck, v.diffPops);
    setChecked(m_differentCohortsWarningCheck, v.diffCohorts);
    // Each enabled state is asked of FlagSettings on every refresh rather than kept here.
    m_maxPercentileLabel->setEnabled(m_flags.maxPercEnabled());
    m_maxPercentileEdit->setEnabled(m_flags.maxPercEnabled());
    m_cohortsBackLabel->setEnabled(m_flags.cohortsBackEnabled());
    m_cohortsBackEdit->setEnabled(m_flags.cohortsBackEnabled());
    m_calculateValuesButton->setEnabled(m_flags.calcDistEnabled());
    m_viewValuesButton->setEnabled(m_flags.viewQuartsEnabled());
    m_thresholdsMetricLabel->setText(m_flags.thresholdsMetricText(m_metric));
    m_minimumLociLabel->setEnabled(m_flags.minLociEnabled());
    m_minimumLociEdit->setEnabled(m_flags.minLociEnabled());
    // The focus request comes last, after the enabled states are set, because applyFocusRequest
    // focuses only an enabled widget.
    applyFocusRequest();
}

// The one place that ties the fields the rules name to this screen's widgets.
QWidget* WarningSettingsDialog::fieldWidget(FlagField field) const {
    switch (field) {
    case FlagField::MaxPercentile:
        return m_maxPercentileEdit;
    case FlagField::CohortsBack:
        return m_cohortsBackEdit;
    case FlagField::CalculateThresholds:
        return m_calculateValuesButton;
    case FlagField::MinLoci:
        return m_minimumLociEdit;
    }
    // Any other field has no widget; applyFocusRequest then does nothing.
    return nullptr;
}

void WarningSettingsDialog::applyFocusRequest() {
    const auto field = m_flags.takeFocusRequest();
    if (!field)
        return;
    // A request for a disabled widget is dropped rather than kept for later.
    if (auto* w = fieldWidget(*field); w && w->isEnabled())
        w->setFocus(Qt::OtherFocusReason);
}

void WarningSettingsDialog::calcDist() {
    if (!m_flags.checkCalculationInputs(m_prompter)) {
        // Refreshed even on refusal, since the check may have rewritten values or asked for a
        // field to take the focus.
        refresh();
        return;
    }
    if (const auto question = FlagSettings::replaceThresholdsQuestion(m_folder);
        question && !m_prompter.askYesNo(question->title, question->text, Prompter::Answer::No)) {
        refresh();
        return;
    }
    m_progress.start();
    std::optional<RelatednessDistribution::Result> result;
    {
        // The guard's scope closes before finish(), so it is released before the progress dialog
        // is closed.
        const BusyGuard busy(m_prompter);
        result =
            m_flags.calculateThresholds(m_metric, m_prompter, [this](qint64 done, qint64 total) {
                return m_progress.report(done, total);
            });
    }
    m_progress.finish();
    // A new result replaces the old one. A failed run keeps the previous result only while
    // FlagSettings still holds percentile values, so View Values never draws a distribution for
    // values that are gone.
    if (result)
        m_distribution = std::move(result);
    else if (!m_flags.percValues())
        m_distribution.reset();
    refresh();
}

void WarningSettingsDialog::viewQuarts() {
    // Only calcDist sets m_distribution, so thresholds that were not calculated on this screen are
    // shown through viewPercs instead of the histogram.
    if (m_distribution && m_flags.percValues()) {
        RelatednessValuesDialog dialog(*m_distribution, this);
        dialog.exec();
        return;
    }
    m_flags.viewPercs(m_prompter);
}

void WarningSettingsDialog::save() {
    // A refused save leaves the screen open, and its values are refreshed from FlagSettings.
    if (!m_flags.saveFlags(m_folder, m_prompter, m_popRelVals)) {
        refresh();
        return;
    }
    refresh();
    // The screen is closed before flagSettingsSaved is sent, so receivers see it already done.
    accept();
    emit flagSettingsSaved();
}

void WarningSettingsDialog::reject() {
    // Escape and closing the window also call reject, so every way out without Save discards the
    // changes.
    m_flags.discardChanges(m_prompter);
    refresh();
    QDialog::reject();
}
