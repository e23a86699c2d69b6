/*
 * Builds the parentage screen and drives one check at a time. runCheck reads the broodstock and
 * the chosen offspring source through Parentage and builds an engine on the broodstock's panel.
 * The held broodstock, engine and rows are replaced together, and only when the run ends without
 * refusal, Cancel or database error. showRows fills the results table from the held rows and then
 * reapplies the filter. showChart redraws the family chart from a summary the held engine gives.
 * Export and Save stay disabled until the first successful run, because both read the held rows
 * through the held broodstock's panel.
 */
#include "warnings/screens/ParentageDialog.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "files/SafeFile.h"
#include "ui/FileChooser.h"
#include "ui/Prompter.h"
#include "ui/WorkProgress.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QRadioButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QValueAxis>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Caption for every prompt this screen raises and for the progress dialog.
const QString title = u"Parentage"_s;

// Status colours: as the board, green for what agrees with the records, red for what does not.
QColor statusColour(ParentageStatus status) {
    // NoMatch breaks out to the amber colour below, and so would any value outside the four cases
    // listed.
    switch (status) {
    case ParentageStatus::Recorded:
        return QColor(0xc8, 0xf0, 0xc8);
    case ParentageStatus::NotRecorded:
        return QColor(0xf8, 0xb8, 0xb0);
    case ParentageStatus::TooFewLoci:
        return QColor(0xe0, 0xe0, 0xe0);
    case ParentageStatus::NoMatch:
        break;
    }
    return QColor(0xf8, 0xe0, 0x98);
}

// The number of offspring lines a file holds at most: for the progress bar only.
qint64 linesOf(const QString& path) {
    // Counts newline bytes in 1 MiB reads, so header or blank lines count too and a last line
    // without a newline does not; an unreadable file gives 0, which the progress callback in
    // runCheck copes with.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    qint64 lines = 0;
    while (!file.atEnd())
        lines += file.read(1 << 20).count('\n');
    return lines;
}

} // namespace

ParentageDialog::ParentageDialog(const DatabaseSettings& settings, Prompter& prompter,
                                 FileChooser& chooser, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_prompter(prompter)
    , m_chooser(chooser) {
    setObjectName(u"ParentageDialog"_s);
    setWindowTitle(title);
    resize(1000, 720);

    m_fromFile = new QRadioButton(u"Offspring file:"_s);
    m_fromFile->setObjectName(u"fromFileRadio"_s);
    m_fromFile->setChecked(true);
    m_fileEdit = new QLineEdit;
    m_fileEdit->setObjectName(u"offspringFileEdit"_s);
    auto* browse = new QPushButton(u"..."_s);
    browse->setObjectName(u"browseButton"_s);
    m_fromTable = new QRadioButton(u"Offspring table:"_s);
    m_fromTable->setObjectName(u"fromTableRadio"_s);
    m_tableCombo = new QComboBox;
    m_tableCombo->setObjectName(u"offspringTableCombo"_s);
    // The table list is read only once, when the screen opens; if the database cannot be opened
    // here the combo stays empty, and choosing the table source then counts as nothing chosen.
    try {
        MatingDatabase db;
        db.open(m_settings.databasePath);
        m_tableCombo->addItems(db.tableNames());
    } catch (const DatabaseError&) {
        // Running says why the database cannot be read.
    }
    m_allParents = new QCheckBox(u"Consider every female x male (all parents)"_s);
    m_allParents->setObjectName(u"allParentsCheck"_s);
    auto* run = new QPushButton(u"Run"_s);
    run->setObjectName(u"runButton"_s);

    auto* source = new QGridLayout;
    source->addWidget(m_fromFile, 0, 0);
    source->addWidget(m_fileEdit, 0, 1);
    source->addWidget(browse, 0, 2);
    source->addWidget(m_fromTable, 1, 0);
    source->addWidget(m_tableCombo, 1, 1, 1, 2);
    source->addWidget(m_allParents, 2, 0, 1, 2);
    source->addWidget(run, 2, 2);

    m_filterEdit = new QLineEdit;
    m_filterEdit->setObjectName(u"filterEdit"_s);
    m_filterEdit->setPlaceholderText(u"Filter by offspring, dam, sire or family"_s);
    m_statusFilter = new QComboBox;
    m_statusFilter->setObjectName(u"statusFilterCombo"_s);
    m_statusFilter->addItems(
        {u"All statuses"_s, u"recorded"_s, u"not-recorded"_s, u"no-match"_s, u"too-few-loci"_s});
    auto* filters = new QHBoxLayout;
    filters->addWidget(m_filterEdit, 1);
    filters->addWidget(m_statusFilter);

    // Ten columns, one per field of Parentage::csvHeader(). showRows and applyFilter address them
    // by position: 5 to 8 hold numbers, 9 the status, and 0, 1, 2 and 4 are searched. The header
    // and these numbers must change together.
    m_table = new QTableWidget(0, 10);
    m_table->setObjectName(u"resultsTable"_s);
    m_table->setHorizontalHeaderLabels(Parentage::csvHeader().trimmed().split(u','));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSortingEnabled(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    m_chart = new QChart;
    m_chart->setTitle(u"Offspring per recorded family"_s);
    m_chart->legend()->hide();
    auto* chartView = new QChartView(m_chart);
    chartView->setObjectName(u"familyChart"_s);
    chartView->setRenderHint(QPainter::Antialiasing);
    chartView->setMinimumHeight(220);

    m_export = new QPushButton(u"Export CSV..."_s);
    m_export->setObjectName(u"exportButton"_s);
    m_save = new QPushButton(u"Save to Database"_s);
    m_save->setObjectName(u"saveButton"_s);
    auto* close = new QPushButton(u"Close"_s);
    close->setObjectName(u"closeButton"_s);
    // Both stay off until a run succeeds, since exportCsv and saveResults dereference the
    // broodstock's panel, which is only set by a successful run.
    m_export->setEnabled(false);
    m_save->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_export);
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(source);
    layout->addLayout(filters);
    layout->addWidget(m_table, 3);
    layout->addWidget(chartView, 2);
    layout->addLayout(buttons);

    connect(browse, &QPushButton::clicked, this, &ParentageDialog::chooseFile);
    connect(run, &QPushButton::clicked, this, &ParentageDialog::runCheck);
    connect(m_filterEdit, &QLineEdit::textChanged, this, &ParentageDialog::applyFilter);
    connect(m_statusFilter, &QComboBox::currentIndexChanged, this, &ParentageDialog::applyFilter);
    connect(m_export, &QPushButton::clicked, this, &ParentageDialog::exportCsv);
    connect(m_save, &QPushButton::clicked, this, &ParentageDialog::saveResults);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

ParentageDialog::~ParentageDialog() = default;

void ParentageDialog::chooseFile() {
    const QString path =
        m_chooser.openFileName(this, u"Select Offspring Genotypes"_s, QString(),
                               {u"Genotype files (*.gen *.txt *.csv)"_s, u"All files (*)"_s},
                               u"Genotype files (*.gen *.txt *.csv)"_s);
    if (!path.isEmpty()) {
        m_fileEdit->setText(path);
        // A chosen file also selects the file source, so the next Run uses it.
        m_fromFile->setChecked(true);
    }
}

bool ParentageDialog::runCheck() {
    // Only one of path and table is filled, according to the radio; an empty combo or a blank path
    // leaves both empty and stops below.
    Parentage::OffspringSource source;
    if (m_fromTable->isChecked())
        source.table = m_tableCombo->currentText();
    else
        source.path = m_fileEdit->text().trimmed();
    if (source.path.isEmpty() && source.table.isEmpty()) {
        m_prompter.inform(title, u"Choose the offspring's genotype file or table first."_s);
        return false;
    }
    ParentageOptions options;
    options.allParents = m_allParents->isChecked();
    // The progress dialog is built here but shown only from start(); refusals before that return
    // without it appearing.
    WorkProgress progress(this, title, u"Checking the offspring against the crosses..."_s);
    try {
        MatingDatabase db;
        db.open(m_settings.databasePath);
        Parentage::Broodstock broodstock =
            Parentage::readBroodstock(db, m_settings, {}, options.allParents);
        if (!broodstock.refusal.isEmpty()) {
            m_prompter.inform(title, broodstock.refusal);
            return false;
        }
        auto engine =
            std::make_unique<ParentageEngine>(*broodstock.panel, broodstock.recorded, options);
        // The total only scales the progress bar: the file's newline count, or a COUNT(*) of the
        // table with its name quoted by the database.
        const qint64 total = source.table.isEmpty()
                                 ? linesOf(source.path)
                                 : db.query(u"SELECT COUNT(*) FROM "_s + db.quoteName(source.table))
                                       .value(0)
                                       .value(0)
                                       .toLongLong();
        progress.start();
        Parentage::Run run = Parentage::run(*engine, source, &db, [&](qint64 done) {
            // The maximum is kept at least one above done, so a total of 0 or too small never
            // fills the bar early; for example total 0 and done 5 give a maximum of 6. What report
            // returns is handed back to Parentage::run.
            return progress.report(done, std::max(total, done + 1));
        });
        progress.finish();
        // A cancelled run returns quietly, and the rows from the previous run stay on screen.
        if (run.cancelled)
            return false;
        if (!run.refusal.isEmpty()) {
            m_prompter.inform(title, run.refusal);
            return false;
        }
        // The broodstock's notices and the run's warning share one message box.
        QStringList notes = broodstock.notices;
        if (!run.warning.isEmpty())
            notes << run.warning;
        if (!notes.isEmpty())
            m_prompter.inform(title, notes.join(u"\n"_s));
        // The new answers replace the shown ones only when the whole run is through.
        m_broodstock = std::move(broodstock);
        m_engine = std::move(engine);
        m_rows = std::move(run.rows);
    } catch (const DatabaseError& e) {
        // The progress dialog is closed before the error is shown, so it does not stay up behind
        // the message.
        progress.finish();
        m_prompter.inform(title, e.report(), Prompter::Icon::Critical);
        return false;
    }
    // The table and chart are redrawn only after the swap, from the new rows and engine.
    showRows();
    showChart();
    m_export->setEnabled(true);
    m_save->setEnabled(true);
    return true;
}

void ParentageDialog::showRows() {
    const ParentagePanel& panel = *m_broodstock.panel;
    // While sorting is on, each setItem may re-sort and move the row being filled, so its later
    // cells would land in another row; sorting is restored once all cells are set.
    m_table->setSortingEnabled(false);
    m_table->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const QStringList fields = Parentage::fields(m_rows[r], panel);
        const QColor colour = statusColour(m_rows[r].assignment.status);
        for (int c = 0; c < 10; ++c) {
            auto* item = new QTableWidgetItem;
            // value(c) gives an empty string for any column past the end of a short field list.
            const QString text = fields.value(c);
            bool number = false;
            const double value = text.toDouble(&number);
            // Columns 5 to 8 are stored as numbers when they parse, so they sort numerically (10
            // after 9, not before); text that does not parse stays text.
            if (c >= 5 && c <= 8 && number)
                item->setData(Qt::DisplayRole, value);
            else
                item->setText(text);
            item->setBackground(colour);
            m_table->setItem(r, c, item);
        }
    }
    m_table->setSortingEnabled(true);
    // Reapplied so the new rows obey the filter text and status already chosen.
    applyFilter();
}

void ParentageDialog::applyFilter() {
    const QString text = m_filterEdit->text().trimmed();
    // Index 0, "All statuses", means no status filter; any other entry must equal column 9's text
    // exactly, so these entries must match the status words Parentage::fields writes.
    const QString status =
        m_statusFilter->currentIndex() > 0 ? m_statusFilter->currentText() : QString();
    for (int r = 0; r < m_table->rowCount(); ++r) {
        // Before any run rowCount is 0 and nothing is read; after one, showRows has set every
        // cell, so item() is never null here.
        bool show = status.isEmpty() || m_table->item(r, 9)->text() == status;
        if (show && !text.isEmpty()) {
            show = false;
            // A row passes the text filter when any one of columns 0, 1, 2 or 4 contains the text,
            // case ignored.
            for (int c : {0, 1, 2, 4})
                show = show || m_table->item(r, c)->text().contains(text, Qt::CaseInsensitive);
        }
        m_table->setRowHidden(r, !show);
    }
}

int ParentageDialog::visibleRows() const {
    int n = 0;
    for (int r = 0; r < m_table->rowCount(); ++r)
        n += m_table->isRowHidden(r) ? 0 : 1;
    return n;
}

void ParentageDialog::showChart() {
    // Old series and axes are taken off first, so each run's chart shows only its own families.
    m_chart->removeAllSeries();
    for (QAbstractAxis* axis : m_chart->axes())
        m_chart->removeAxis(axis);
    const Parentage::Summary summary = Parentage::summarise(m_rows, *m_engine);
    auto* set = new QBarSet(u"Offspring"_s);
    QStringList families;
    int most = 0;
    for (const Parentage::FamilyCount& f : summary.families) {
        // A cross with no family name is labelled by its dam's and sire's ids, for example "F12 x
        // M7".
        families << (f.cross.family.isEmpty() ? m_broodstock.panel->id(f.cross.dam) + u" x "_s +
                                                    m_broodstock.panel->id(f.cross.sire)
                                              : f.cross.family);
        *set << f.offspring;
        most = std::max(most, f.offspring);
    }
    auto* series = new QBarSeries;
    series->append(set);
    m_chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(families);
    x->setLabelsAngle(-90);
    auto* y = new QValueAxis;
    // The range is at least 0 to 1, so a chart with no families still has an axis.
    y->setRange(0, std::max(1, most));
    // With ten or fewer, one tick per offspring: most = 4 gives the range 0 to 4 with five ticks,
    // at 0, 1, 2, 3 and 4. Above ten the axis keeps its default tick count.
    if (most <= 10) // whole numbers only: one tick per offspring
        y->setTickCount(std::max(1, most) + 1);
    y->setLabelFormat(u"%d"_s);
    y->setTitleText(u"Offspring assigned"_s);
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

void ParentageDialog::exportCsv() {
    const QString path = m_chooser.saveFileName(this, u"Export Parentage"_s, QString(),
                                                {u"CSV files (*.csv)"_s, u"All files (*)"_s},
                                                u"CSV files (*.csv)"_s);
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves any existing file as it was.
    QSaveFile file(path);
    Result written =
        file.open(QIODevice::WriteOnly)
            ? SafeFile::writeAll(file, Parentage::csv(m_rows, *m_broodstock.panel).toUtf8())
            : Result::failed(file.errorString());
    // Commit is tried only after a successful write; a failed commit's reason replaces the
    // success.
    if (written && !file.commit())
        written = Result::failed(file.errorString());
    if (!written)
        m_prompter.inform(u"Export CSV"_s,
                          u"%1 could not be written: %2"_s.arg(path, written.error),
                          Prompter::Icon::Critical);
}

bool ParentageDialog::saveResults() {
    const QString table = QString::fromUtf16(Parentage::tableName);
    try {
        MatingDatabase db;
        db.open(m_settings.databasePath);
        // The question comes only when the table already exists, and it defaults to No; the count
        // quoted is the number of rows about to be saved.
        if (db.tableExists(table) &&
            !m_prompter.askYesNo(title,
                                 u"The table \"%1\" holds the results of an earlier run. "
                                 "Replace them with these %2 offspring?"_s.arg(table)
                                     .arg(m_rows.size()),
                                 Prompter::Answer::No))
            return false;
        // The guard is held only for the save and ends with the try block, also when save throws.
        BusyGuard busy(m_prompter);
        Parentage::save(db, m_rows, *m_broodstock.panel);
    } catch (const DatabaseError& e) {
        m_prompter.inform(title, e.report(), Prompter::Icon::Critical);
        return false;
    }
    return true;
}
