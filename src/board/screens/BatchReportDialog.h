#pragma once

#include "board/BatchReport.h"
#include "board/screens/ReportDialog.h"

class DatabaseSettings;
class MatingDatabase;
class QComboBox;

// Options > Batch Report: the operator chooses a recorded batch, newest first, and prints its
// report or saves it as PDF.
class BatchReportDialog : public ReportDialog {
    Q_OBJECT
public:
    BatchReportDialog(MatingDatabase& db, const DatabaseSettings& settings, Prompter& prompter,
                      FileChooser& chooser, QWidget* parent = nullptr);

    // Reads the list of batches and shows the newest. False, with the operator told why, when
    // the list cannot be read or no batch has been recorded: the dialog is not worth opening.
    bool load();

    const QList<BatchSummary>& batches() const { return m_batches; }
    void showBatch(int index);

private:
    MatingDatabase& m_db;
    const DatabaseSettings& m_settings;
    Prompter& m_prompter;
    QList<BatchSummary> m_batches;
    QComboBox* m_batchCombo = nullptr;
};
