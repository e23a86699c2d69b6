/*
 * Lets the operator pick a recorded batch and shows its report in the ReportDialog's document
 * area. load reads the batch summaries into m_batches and fills the combo from them in the same
 * order, so a combo index is an index into m_batches. Each change of the combo calls showBatch,
 * which builds that batch's report from the database again. Failed reads are reported through the
 * Prompter and leave the document empty.
 */
#include "board/screens/BatchReportDialog.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "ui/Prompter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

BatchReportDialog::BatchReportDialog(MatingDatabase& db, const DatabaseSettings& settings,
                                     Prompter& prompter, FileChooser& chooser, QWidget* parent)
    : ReportDialog(u"Batch Report"_s, prompter, chooser, parent)
    , m_db(db)
    , m_settings(settings)
    , m_prompter(prompter) {
    setObjectName(u"batchReportDialog"_s);
    m_batchCombo = new QComboBox(this);
    m_batchCombo->setObjectName(u"batchCombo"_s);
    auto* form = new QFormLayout;
    form->addRow(u"&Batch:"_s, m_batchCombo);
    topArea()->addLayout(form);
    // The combo's own index changes drive the report, so picking an entry is enough to redraw the
    // document.
    connect(m_batchCombo, &QComboBox::currentIndexChanged, this, &BatchReportDialog::showBatch);
}

bool BatchReportDialog::load() {
    try {
        m_batches = BatchReport::batches(m_db, m_settings);
    } catch (const DatabaseError& e) {
        m_prompter.inform(u"Batch Report"_s,
                          u"The batches of the table '%1' could not be read.\n\n%2"_s.arg(
                              m_settings.matingsTable, e.report()),
                          Prompter::Icon::Critical);
        return false;
    }
    if (m_batches.isEmpty()) {
        m_prompter.inform(
            u"Batch Report"_s,
            u"No batch has been recorded in the table '%1' yet."_s.arg(m_settings.matingsTable));
        return false;
    }
    {
        // Blocks currentIndexChanged while the combo is cleared and refilled, so that no report is
        // read for each intermediate index.
        const QSignalBlocker blocker(m_batchCombo);
        m_batchCombo->clear();
        for (const BatchSummary& b : m_batches)
            m_batchCombo->addItem(BatchReport::summaryText(b));
    }
    // The first item became current while signals were blocked, so setting index 0 emits nothing;
    // showBatch(0) is therefore called directly to show the first summary in the list.
    m_batchCombo->setCurrentIndex(0);
    showBatch(0);
    return true;
}

void BatchReportDialog::showBatch(int index) {
    // The combo reports -1 when it has no current item; such an index, or any outside the list,
    // empties the document instead of reading.
    if (index < 0 || index >= m_batches.size()) {
        clearDocument();
        return;
    }
    const qint64 batch = m_batches.at(index).batch;
    try {
        // An empty result means the batch number was read into the list but its records are not
        // found now.
        if (const auto report = BatchReport::build(m_db, m_settings, batch)) {
            setDocument(*report);
            return;
        }
        clearDocument();
        m_prompter.inform(
            u"Batch Report"_s,
            u"Batch %1 is no longer in the table '%2'."_s.arg(batch).arg(m_settings.matingsTable));
    } catch (const DatabaseError& e) {
        clearDocument();
        m_prompter.inform(u"Batch Report"_s,
                          u"Batch %1 could not be read.\n\n%2"_s.arg(batch).arg(e.report()),
                          Prompter::Icon::Critical);
    }
}
