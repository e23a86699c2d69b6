#pragma once

#include "database/engine/MatingDatabase.h"
#include "entry/SpawnDayCandidates.h"
#include "entry/SpawnDayPlanner.h"

#include <QDialog>

#include <functional>
#include <optional>

class FileChooser;
class FlagSettings;
class MatingBoard;
class PopulationThresholds;
class Prompter;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TagRouter;

// Options > Plan the Spawn Day...: the ripe animals pasted, scanned or picked from the genetics
// table, the design and the warnings to avoid; the day's plan as a table, printed as a sheet, and
// sent to the mating board ten rows at a time. The planning is SpawnDayPlanner's; this screen
// shows it and forwards the clicks.
class SpawnDayPlanDialog : public QDialog {
    Q_OBJECT
public:
    struct Context {
        const DatabaseSettings& settings;
        const FlagSettings& flags;
        const PopulationThresholds& thresholds;
        RelatednessMetric metric;
        std::optional<RelatednessMetric> thresholdsMetric;
        MatingBoard& board;
        Prompter& prompter;
        FileChooser& chooser;
    };

    explicit SpawnDayPlanDialog(const Context& context, QWidget* parent = nullptr);
    ~SpawnDayPlanDialog() override;

    // Takes the reader's tags while the screen is shown; `withPrefix` says whether an ID keeps
    // the tag's prefix, as on the main screen.
    void setTagRouter(TagRouter* router, std::function<bool()> withPrefix);
    // A scanned tag joins the ripe females or males, as the genetics table gives its sex.
    void receiveTag(const QString& tagText);

    // Opens the screen's own connection and lists the genetics table; false (and the operator
    // told why) when the database cannot be read.
    bool load();

    void plan();
    void printSheet();
    void sendToBoard();
    const std::optional<SpawnDayPlan>& currentPlan() const { return m_plan; }

signals:
    // Pairs went to the board.
    void sentToBoard();

private:
    void showCandidates();
    void addPicked(QPlainTextEdit* edit);
    void showPlan();
    QStringList idsOf(const QPlainTextEdit* edit) const;

    Context m_context;
    MatingDatabase m_db;
    QList<SpawnDayCandidate> m_candidates;
    QList<SpawnDayCandidate> m_shown;
    std::optional<SpawnDayPlan> m_plan;

    QPlainTextEdit* m_femaleIds = nullptr;
    QPlainTextEdit* m_maleIds = nullptr;
    QComboBox* m_sexFilter = nullptr;
    QComboBox* m_populationFilter = nullptr;
    QComboBox* m_cohortFilter = nullptr;
    QCheckBox* m_withoutFlag = nullptr;
    QTableWidget* m_candidateTable = nullptr;
    QComboBox* m_design = nullptr;
    QCheckBox* m_avoidEarlierMates = nullptr;
    QCheckBox* m_avoidThreshold = nullptr;
    QCheckBox* m_avoidPopulation = nullptr;
    QCheckBox* m_avoidCohort = nullptr;
    QTableWidget* m_planTable = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_send = nullptr;
    QLabel* m_status = nullptr;
    TagRouter* m_router = nullptr;
    std::function<bool()> m_withPrefix;
};
