#pragma once

#include "warnings/Parentage.h"

#include <QDialog>

#include <memory>

class DatabaseSettings;
class FileChooser;
class Prompter;
class QChart;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// Options > Parentage...: the offspring of a genotype file or a table checked against the
// recorded crosses, with a table of the answers (coloured by status, filtered by text and
// status), the families' sizes as a chart, Export CSV and Save to the table "parentage". The
// work is Parentage's; the screen shows it.
class ParentageDialog : public QDialog {
    Q_OBJECT
public:
    ParentageDialog(const DatabaseSettings& settings, Prompter& prompter, FileChooser& chooser,
                    QWidget* parent = nullptr);
    ~ParentageDialog() override;

    // Runs the check with progress and Cancel; false when refused, cancelled or failed (the
    // reason has been shown).
    bool runCheck();
    void exportCsv();
    // Saves the answers to the table "parentage", asking first when it exists.
    bool saveResults();

    const QList<Parentage::Row>& rows() const { return m_rows; }
    QChart* familyChart() const { return m_chart; }
    // Rows the filter leaves visible.
    int visibleRows() const;

private:
    void chooseFile();
    void showRows();
    void applyFilter();
    void showChart();

    const DatabaseSettings& m_settings;
    Prompter& m_prompter;
    FileChooser& m_chooser;
    Parentage::Broodstock m_broodstock;
    std::unique_ptr<ParentageEngine> m_engine;
    QList<Parentage::Row> m_rows;

    QRadioButton* m_fromFile = nullptr;
    QRadioButton* m_fromTable = nullptr;
    QLineEdit* m_fileEdit = nullptr;
    QComboBox* m_tableCombo = nullptr;
    QCheckBox* m_allParents = nullptr;
    QLineEdit* m_filterEdit = nullptr;
    QComboBox* m_statusFilter = nullptr;
    QTableWidget* m_table = nullptr;
    QChart* m_chart = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_save = nullptr;
};
