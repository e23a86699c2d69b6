/*
 * Builds the main screen's widgets and Options/Help menus and routes the operator's actions to the
 * board, the recorder, the prompter and outgoing signals. The constructor builds everything in the
 * Loading state; startUp() then sets the defaults, reads the settings through StartupReadiness and
 * emits a request for any settings screen still needed, and each Saved handler repeats that step
 * until the state is Ready. A reader's tag travels receiveTag → hidden raw box → fillIdFromTag →
 * Current ID box → takeCurrentId → board highlight. Closing always goes through closeEvent, which
 * asks before ending the program.
 */
#include "app/MainWindow.h"

#include "app/AboutDialog.h"
#include "app/UserGuideWindow.h"
#include "board/BoardJournal.h"
#include "board/BoardSheet.h"
#include "board/screens/BatchReportDialog.h"
#include "board/screens/BoardStyle.h"
#include "board/screens/BoardView.h"
#include "board/screens/ClickableLabel.h"
#include "board/screens/ReportDialog.h"
#include "database/settings/DatabaseSettings.h"
#include "entry/CandidateSlots.h"
#include "entry/IdTemplates.h"
#include "entry/TagText.h"
#include "pairing/MatingDesign.h"
#include "pairing/RelatednessMetric.h"
#include "ui/FileChooser.h"
#include "ui/Logo.h"
#include "ui/Prompter.h"
#include "ui/ReaderStatusLabel.h"
#include "warnings/MetricSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// Gives each design's widgets a numbered object name; for example ("designOption", 2) yields
// "designOption_2".
QString indexed(const char* name, int i) {
    return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(i);
}

// findText returns -1 for text not in the list, and index -1 leaves the box with no selection
// instead of keeping the old one.
void selectText(QComboBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text));
}

} // namespace

// m_recorder is declared before m_clock, so it copies clock before m_clock moves it; the recorder
// gets the clock as passed, possibly empty, while m_clock falls back to the current time.
// m_chooser points at the owned QtFileChooser until setFileChooser replaces it.
MainWindow::MainWindow(Prompter& prompter, DatabaseSettings& settings, SettingsFolder folder,
                       StartupReaders readers, Clock clock, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_prompter(prompter)
    , m_settings(settings)
    , m_folder(std::move(folder))
    , m_readers(std::move(readers))
    , m_recorder(m_db, m_settings, m_prompter, clock)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
    , m_fileDialog(std::make_unique<QtFileChooser>())
    , m_chooser(m_fileDialog.get())
    // exit() rather than quit(): quit() would first offer every window a close, and no other
    // screen may ask anything once the operator said Yes.
    // exit() rather than quit(): quit() would first offer every window a close, and no other
    // screen may ask anything once the operator said Yes.
    , m_quit([] { QCoreApplication::exit(0); }) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Pairloom: Mating Optimization Software"));
    buildWidgets();
    buildMenu();
    // Must follow buildWidgets, since it enables the Add button and fills the status label that
    // buildWidgets creates.
    setReadiness(Readiness::Loading);
    resize(1120, 600);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildWidgets() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    // The left column holds the picture, the current ID and the criteria; the right column the
    // board and its buttons.
    auto* left = new QVBoxLayout;
    left->addLayout(buildCurrentId(central));
    left->addSpacing(8);
    left->addWidget(buildCriteria(central));
    left->addStretch(1);
    QLayout* right = buildBoardArea(central);

    auto* main = new QHBoxLayout(central);
    main->addLayout(left);
    main->addSpacing(12);
    // Stretch 1 sends extra width to the board side, while the left column keeps its natural
    // width.
    main->addLayout(right, 1);
}

// The program's picture, then the current ID.
QLayout* MainWindow::buildCurrentId(QWidget* central) {
    m_logoButton = new ClickableLabel(central);
    m_logoButton->setObjectName(QStringLiteral("logoButton"));
    m_logoButton->setPixmap(programLogo(88));
    m_logoButton->setCursor(Qt::PointingHandCursor);
    m_logoButton->setToolTip(QStringLiteral("About Pairloom"));
    connect(m_logoButton, &ClickableLabel::clicked, this, &MainWindow::showAbout);
    auto* programName =
        new QLabel(QStringLiteral("<b>Pairloom</b><br>Mating Optimization"), central);

    auto* currentIdCaption = new QLabel(QStringLiteral("Current ID"), central);
    QFont captionFont = currentIdCaption->font();
    captionFont.setBold(true);
    currentIdCaption->setFont(captionFont);
    // The raw box receives the reader's text; it lies hidden under the Current ID box.
    m_rawTagEdit = new QLineEdit(central);
    m_rawTagEdit->setObjectName(QStringLiteral("rawTagEdit"));
    m_rawTagEdit->setVisible(false);
    m_currentIdEdit = new QLineEdit(central);
    m_currentIdEdit->setObjectName(QStringLiteral("currentIdEdit"));
    m_currentIdEdit->setToolTip(
        QStringLiteral("Unique identifier of most recently scanned individual"));
    m_currentIdEdit->setMinimumWidth(170);
    m_includePrefixCheck = new QCheckBox(QStringLiteral("Include Prefix (PIT Tags)"), central);
    m_includePrefixCheck->setObjectName(QStringLiteral("includePrefixCheck"));
    // Checked before the toggled connection is made, so the prefix label starts hidden without the
    // handler running.
    m_includePrefixCheck->setChecked(true);
    m_prefixFitLabel = new QLabel(central);
    m_prefixFitLabel->setObjectName(QStringLiteral("prefixFitLabel"));
    m_prefixFitLabel->setWordWrap(true);
    m_prefixFitLabel->setMaximumWidth(240);
    m_prefixFitLabel->hide();
    // Unticked, the label shows the text IdTemplates gives for the folder; an empty text hides it.
    // Only the label changes here, so the Current ID already shown is not refilled.
    connect(m_includePrefixCheck, &QCheckBox::toggled, this, [this](bool withPrefix) {
        const QString text = withPrefix ? QString() : IdTemplates::withoutPrefixText(m_folder);
        m_prefixFitLabel->setText(text);
        m_prefixFitLabel->setVisible(!text.isEmpty());
    });
    // The two edits form a chain: a change of the raw box refills the Current ID box, whose change
    // highlights the board.
    connect(m_currentIdEdit, &QLineEdit::textChanged, this, &MainWindow::takeCurrentId);
    connect(m_rawTagEdit, &QLineEdit::textChanged, this, &MainWindow::fillIdFromTag);

    auto* header = new QHBoxLayout;
    header->addWidget(m_logoButton);
    header->addWidget(programName, 1);
    auto* currentId = new QGridLayout;
    currentId->addWidget(currentIdCaption, 0, 0);
    currentId->addWidget(m_rawTagEdit, 1, 0);
    currentId->addWidget(m_currentIdEdit, 1, 0);
    currentId->addWidget(m_includePrefixCheck, 2, 0);
    currentId->addWidget(m_prefixFitLabel, 3, 0);
    auto* column = new QVBoxLayout;
    column->addLayout(header);
    column->addSpacing(8);
    column->addLayout(currentId);
    return column;
}

// The numbers of females and males, the mating design, the metric and Add Mating Individuals.
QGroupBox* MainWindow::buildCriteria(QWidget* central) {
    auto* criteria = new QGroupBox(QStringLiteral("Mating Input Criteria"), central);
    criteria->setObjectName(QStringLiteral("criteriaGroup"));
    // Both count boxes start empty; applyDesign fills them from the selected design's lists.
    m_femaleCountCombo = new QComboBox(criteria);
    m_femaleCountCombo->setObjectName(QStringLiteral("femaleCountCombo"));
    m_maleCountCombo = new QComboBox(criteria);
    m_maleCountCombo->setObjectName(QStringLiteral("maleCountCombo"));
    m_maleCountCombo->setToolTip(
        QStringLiteral("Number of males to add to candidate pool for optimization"));

    auto* designFrame = new QGroupBox(QStringLiteral("Mating Design"), criteria);
    designFrame->setObjectName(QStringLiteral("designGroup"));
    auto* designGrid = new QGridLayout(designFrame);
    // Designs fill a grid three rows deep, radio then label; for example design 4 lands in row 1,
    // columns 2 and 3. Columns 1 and 3, the labels, take the spare width.
    for (int i = 0; i < MatingDesign::count; ++i) {
        const MatingDesign& d = MatingDesign::byIndex(i);
        auto* option = new QRadioButton(designFrame);
        option->setObjectName(indexed("designOption", i));
        option->setToolTip(d.toolTip());
        auto* label = new ClickableLabel(d.name(), designFrame);
        label->setObjectName(indexed("designOptionLabel", i));
        label->setCursor(Qt::PointingHandCursor);
        label->setToolTip(d.toolTip());
        m_designOption.at(size_t(i)) = option;
        const int row = i % 3;
        const int column = (i / 3) * 2;
        designGrid->addWidget(option, row, column);
        designGrid->addWidget(label, row, column + 1);
        // toggled fires both for the button turning off and for the one turning on; only the one
        // turning on refills the lists.
        connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                applyDesign(i);
        });
        // A label click checks its radio, which reaches applyDesign only if that radio was not
        // already checked.
        connect(label, &ClickableLabel::clicked, this, [this, i] { selectDesign(i); });
    }
    designGrid->setColumnStretch(1, 1);
    designGrid->setColumnStretch(3, 1);

    m_metricCombo = new QComboBox(criteria);
    m_metricCombo->setObjectName(QStringLiteral("metricCombo"));
    // Items follow the order of RelatednessMetrics::all(), so a combo index is also an index into
    // that list; chosenMetric and startUp rely on this.
    for (const RelatednessMetric metric : RelatednessMetrics::all())
        m_metricCombo->addItem(RelatednessMetrics::displayName(metric));
    // Connected after the items are added, so the first item becoming current does not write the
    // settings.
    connect(m_metricCombo, &QComboBox::currentIndexChanged, this, &MainWindow::saveMetricChoice);
    m_metricCombo->setToolTip(QStringLiteral("The metric that will be used to calculate pairwise "
                                             "relatedness between males and females"));

    m_addMatingIndividualsButton =
        new QPushButton(QStringLiteral("Add Mating Individuals"), criteria);
    m_addMatingIndividualsButton->setObjectName(QStringLiteral("addMatingIndividualsButton"));
    m_addMatingIndividualsButton->setToolTip(
        QStringLiteral("Opens form to add individuals for potential mating "
                       "and view information about that individual"));
    BoardStyle::setButtonColour(m_addMatingIndividualsButton, BoardStyle::lightGreen());
    m_addMatingIndividualsButton->setMinimumHeight(36);
    connect(m_addMatingIndividualsButton, &QPushButton::clicked, this,
            [this] { openInputScreen(); });

    auto* criteriaLayout = new QGridLayout(criteria);
    criteriaLayout->addWidget(new QLabel(QStringLiteral("Number of Females"), criteria), 0, 0);
    criteriaLayout->addWidget(m_femaleCountCombo, 0, 1);
    criteriaLayout->addWidget(new QLabel(QStringLiteral("Number of Males"), criteria), 1, 0);
    criteriaLayout->addWidget(m_maleCountCombo, 1, 1);
    criteriaLayout->addWidget(designFrame, 2, 0, 1, 2);
    criteriaLayout->addWidget(new QLabel(QStringLiteral("Relatedness Metric"), criteria), 3, 0, 1,
                              2);
    criteriaLayout->addWidget(m_metricCombo, 4, 0, 1, 2);
    criteriaLayout->addWidget(m_addMatingIndividualsButton, 5, 0, 1, 2);

    return criteria;
}

// The board, with the status label in front of it until the program is ready, and its buttons.
QLayout* MainWindow::buildBoardArea(QWidget* central) {
    // The view draws m_board, the state this screen shows.
    m_boardView = new BoardView(m_board, m_prompter, central);
    m_databaseConnectionLabel = new QLabel(central);
    m_databaseConnectionLabel->setObjectName(QStringLiteral("databaseConnectionLabel"));
    m_databaseConnectionLabel->setAlignment(Qt::AlignCenter);
    m_databaseConnectionLabel->setWordWrap(true);
    m_databaseConnectionLabel->setMinimumWidth(460);
    m_databaseConnectionLabel->setMaximumWidth(620);
    m_databaseConnectionLabel->setStyleSheet(QStringLiteral(
        "QLabel { color: rgb(0, 0, 255); background-color: rgb(192, 255, 192); "
        "border: 2px solid rgb(0, 0, 128); padding: 18px; font-weight: bold; font-size: 16pt; }"));
    auto* boardArea = new QGridLayout;
    boardArea->addWidget(m_boardView, 0, 0);
    // The status label shares the board's cell and sits centred above it; setReadiness shows or
    // hides it.
    boardArea->addWidget(m_databaseConnectionLabel, 0, 0, Qt::AlignCenter);

    m_recordMatingsButton = new QPushButton(QStringLiteral("Update Matings Table"), central);
    m_recordMatingsButton->setObjectName(QStringLiteral("recordMatingsButton"));
    m_recordMatingsButton->setToolTip(
        QStringLiteral("Append the highlighted mated pairs to the matings table"));
    BoardStyle::setButtonColour(m_recordMatingsButton, BoardStyle::lightGreen());
    m_recordMatingsButton->setMinimumHeight(36);
    connect(m_recordMatingsButton, &QPushButton::clicked, this, &MainWindow::recordMatings);
    m_exitButton = new QPushButton(QStringLiteral("Exit"), central);
    m_exitButton->setObjectName(QStringLiteral("exitButton"));
    m_exitButton->setToolTip(QStringLiteral("Exit out of Pairloom"));
    m_exitButton->setMinimumHeight(36);
    // Exit goes through close(), so closeEvent's question decides whether the program ends.
    connect(m_exitButton, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_recordMatingsButton);
    buttons->addSpacing(16);
    buttons->addWidget(m_exitButton);
    auto* right = new QVBoxLayout;
    right->addLayout(boardArea, 1);
    right->addLayout(buttons);

    return right;
}

void MainWindow::buildMenu() {
    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("file"));
    options->menuAction()->setObjectName(QStringLiteral("file"));

    m_databaseSettings = options->addAction(QStringLiteral("&Database Settings"));
    m_databaseSettings->setObjectName(QStringLiteral("databaseSettings"));
    m_databaseSettings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    // Both settings entries stay disabled until setSettingsMenuEnabled turns them on.
    m_databaseSettings->setEnabled(false);
    connect(m_databaseSettings, &QAction::triggered, this, &MainWindow::databaseSettingsRequested);

    m_flagSettings = options->addAction(QStringLiteral("&Warning Flag Settings"));
    m_flagSettings->setObjectName(QStringLiteral("flagSettings"));
    m_flagSettings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_flagSettings->setEnabled(false);
    connect(m_flagSettings, &QAction::triggered, this, &MainWindow::flagSettingsRequested);

    // The sheet for the tank and the page per recorded batch.
    options->addSeparator()->setObjectName(QStringLiteral("reportsSeparator"));
    m_printBoard = options->addAction(QStringLiteral("&Print Mating Board..."));
    m_printBoard->setObjectName(QStringLiteral("printBoard"));
    m_printBoard->setShortcut(QKeySequence::Print);
    m_printBoard->setEnabled(false);
    connect(m_printBoard, &QAction::triggered, this, &MainWindow::printBoard);
    // Print is enabled only while the board has rows in use, refreshed on every row change and
    // board field change.
    const auto followRows = [this] { m_printBoard->setEnabled(m_board.rowsInUse() > 0); };
    connect(&m_board, &MatingBoard::rowChanged, this, followRows);
    connect(&m_board, &MatingBoard::boardFieldsChanged, this, followRows);
    // Batch Report, Genetic Summary, Parentage and the spawn-day plan are always enabled.
    QAction* batchReport = options->addAction(QStringLiteral("&Batch Report..."));
    batchReport->setObjectName(QStringLiteral("batchReport"));
    connect(batchReport, &QAction::triggered, this, &MainWindow::showBatchReport);
    QAction* geneticSummary = options->addAction(QStringLiteral("&Genetic Summary"));
    geneticSummary->setObjectName(QStringLiteral("geneticSummary"));
    connect(geneticSummary, &QAction::triggered, this, &MainWindow::geneticSummaryRequested);
    QAction* parentage = options->addAction(QStringLiteral("&Parentage..."));
    parentage->setObjectName(QStringLiteral("parentage"));
    connect(parentage, &QAction::triggered, this, &MainWindow::parentageRequested);
    connect(options->addAction(QStringLiteral("Plan the Spawn &Day...")), &QAction::triggered, this,
            &MainWindow::spawnDayPlanRequested);

    options->addSeparator()->setObjectName(QStringLiteral("aboutSeparator"));
    QAction* about = options->addAction(QStringLiteral("&About"));
    about->setObjectName(QStringLiteral("about"));
    connect(about, &QAction::triggered, this, &MainWindow::showAbout);
    options->addSeparator()->setObjectName(QStringLiteral("exitSeparator"));
    QAction* exit = options->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("exit"));
    // As with the Exit button, the menu's Exit asks through closeEvent.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->menuAction()->setObjectName(QStringLiteral("help"));
    QAction* guide = help->addAction(QStringLiteral("&User Guide"));
    guide->setObjectName(QStringLiteral("userGuide"));
    guide->setShortcut(QKeySequence::HelpContents);
    connect(guide, &QAction::triggered, this, &MainWindow::showUserGuide);
    QAction* aboutPairloom = help->addAction(QStringLiteral("&About Pairloom"));
    aboutPairloom->setObjectName(QStringLiteral("aboutPairloom"));
    connect(aboutPairloom, &QAction::triggered, this, &MainWindow::showAbout);
}

void MainWindow::showUserGuide() {
    const QString path = userGuidePath();
    // An empty path from userGuidePath() means no guide to show; the operator is told instead.
    if (path.isEmpty()) {
        m_prompter.inform(QStringLiteral("User Guide"),
                          QStringLiteral("The user guide is not installed with this copy of "
                                         "Pairloom."));
        return;
    }
    // One guide window, kept beside the main screen while the operator works.
    if (!m_userGuide)
        m_userGuide = std::make_unique<UserGuideWindow>(path, this);
    m_userGuide->show();
    m_userGuide->raise();
    m_userGuide->activateWindow();
}

void MainWindow::setSettingsMenuEnabled(bool databaseSettings, bool flagSettings) {
    m_databaseSettings->setEnabled(databaseSettings);
    m_flagSettings->setEnabled(flagSettings);
}

// Centres the frame, title bar included, on the available area of the window's screen.
void MainWindow::startUp() {
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    setReadiness(Readiness::Loading);
    // Each start begins with Optimize Matings on.
    m_optimizeMatings = true;
    // If design 0 was unchecked, this refills the count lists with its defaults through
    // applyDesign; if it was already checked, nothing fires.
    selectDesign(0);
    // The design's defaults are five and five; selecting them again keeps the start-up's
    // choice when the design was already selected.
    selectText(m_femaleCountCombo, QStringLiteral("5"));
    selectText(m_maleCountCombo, QStringLiteral("5"));
    {
        // The metric chosen in the last run.
        const QSignalBlocker blocker(m_metricCombo);
        // Blocked so restoring the saved metric does not write it back; a metric missing from the
        // list gives index -1 and an empty box.
        m_metricCombo->setCurrentIndex(
            int(RelatednessMetrics::all().indexOf(MetricSettings::read(m_folder).chosen)));
    }
    // "Establishing database connection..." is on the screen before a slow server is asked
    // anything, rather than a window left blank until it answers.
    if (isVisible()) {
        repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    // This may ask the operator, through the prompter, before a readiness comes back.
    const Readiness readiness = StartupReadiness::readSettings(m_folder, m_readers, m_prompter);
    setReadiness(readiness);
    // Opens the settings screen the readiness still needs, if any.
    openSettingsFor(readiness);
}

void MainWindow::setReadiness(Readiness readiness) {
    m_readiness = readiness;
    const bool ready = readiness == Readiness::Ready;
    // Add Mating Individuals works only when Ready; every other state keeps it disabled.
    m_addMatingIndividualsButton->setEnabled(ready);
    m_databaseConnectionLabel->setText(StartupReadiness::statusText(readiness));
    m_databaseConnectionLabel->setVisible(!ready);
    if (!ready)
        m_databaseConnectionLabel->raise();
}

// Missing database settings request the database screen; missing flags or thresholds request the
// flag screen; Loading and Ready request nothing.
void MainWindow::openSettingsFor(Readiness readiness) {
    switch (readiness) {
    case Readiness::DatabaseSettingsMissing:
        emit databaseSettingsRequested();
        break;
    case Readiness::FlagSettingsMissing:
    case Readiness::ThresholdsMissing:
        emit flagSettingsRequested();
        break;
    case Readiness::Loading:
    case Readiness::Ready:
        break;
    }
}

void MainWindow::databaseSettingsSaved() {
    // Readiness is worked out again from the folder, so saving one screen can lead straight to the
    // other until both are in place.
    const Readiness readiness = StartupReadiness::afterDatabaseSettingsSaved(m_folder);
    setReadiness(readiness);
    openSettingsFor(readiness);
}

void MainWindow::flagSettingsSaved() {
    // The same step after the flag settings screen saves.
    const Readiness readiness = StartupReadiness::afterFlagSettingsSaved(m_folder);
    setReadiness(readiness);
    openSettingsFor(readiness);
}

// Returns the first checked option; before any option is checked it falls back to design 0.
const MatingDesign& MainWindow::design() const {
    for (int i = 0; i < MatingDesign::count; ++i) {
        if (m_designOption.at(size_t(i))->isChecked())
            return MatingDesign::byIndex(i);
    }
    return MatingDesign::byIndex(0);
}

int MainWindow::numberOfFemales() const {
    // toInt gives 0 for an empty box or non-numeric text, and the design's checks then judge that
    // 0.
    return m_femaleCountCombo->currentText().toInt();
}

int MainWindow::numberOfMales() const {
    return m_maleCountCombo->currentText().toInt();
}

// The shown name, compared as text with the board's metric.
QString MainWindow::relatednessMetric() const {
    return m_metricCombo->currentText();
}

RelatednessMetric MainWindow::chosenMetric() const {
    // An index outside the list, such as -1 for an empty box, yields the default metric.
    return RelatednessMetrics::all().value(m_metricCombo->currentIndex(),
                                           RelatednessMetrics::defaultMetric);
}

void MainWindow::saveMetricChoice() {
    // Mated pairs not yet recorded keep the metric of their rows: the list goes back to it.
    if (const auto refusal = CandidateSlots::checkMetricUnchanged(m_board, relatednessMetric())) {
        {
            const QSignalBlocker blocker(m_metricCombo);
            // Put back with signals blocked so the revert does not run this handler again.
            m_metricCombo->setCurrentText(m_board.metric());
        }
        m_prompter.inform(CandidateSlots::boardChangedTitle(), *refusal);
        return;
    }
    // Read first, so the other fields already stored in the metric settings are written back
    // unchanged.
    MetricSettings metric = MetricSettings::read(m_folder);
    metric.chosen = chosenMetric();
    if (const Result written = metric.write(m_folder); !written)
        m_prompter.inform(QStringLiteral("Error"), written.error, Prompter::Icon::Critical);
}

// Checking the option emits toggled only if it was unchecked, so selecting the current design
// keeps its lists and counts.
void MainWindow::selectDesign(int index) {
    m_designOption.at(size_t(index))->setChecked(true);
}

void MainWindow::followBoard() {
    // A board whose design name matches no design leaves the design and counts as they are.
    if (const MatingDesign* d = MatingDesign::byName(m_board.matingDesign())) {
        selectDesign(d->index());
        // The female count is derived from the rows; for example 10 rows at 2 males per female
        // gives 5, selected only if the design's list offers 5. Integer division drops any
        // remainder.
        const int females = m_board.rowsInUse() / d->malesPerFemale();
        if (m_femaleCountCombo->findText(QString::number(females)) >= 0)
            selectText(m_femaleCountCombo, QString::number(females));
    }
    // Shown, not saved: the choice kept for the next run stays the operator's.
    const int metric = m_metricCombo->findText(m_board.metric());
    if (metric >= 0) {
        const QSignalBlocker blocker(m_metricCombo);
        m_metricCombo->setCurrentIndex(metric);
    }
}

// Both lists are cleared before being refilled, so counts from the previous design never remain;
// the defaults then become current.
void MainWindow::applyDesign(int index) {
    const MatingDesign& d = MatingDesign::byIndex(index);
    m_femaleCountCombo->clear();
    for (int n : d.femaleCounts())
        m_femaleCountCombo->addItem(QString::number(n));
    m_maleCountCombo->clear();
    for (int n : d.maleCounts())
        m_maleCountCombo->addItem(QString::number(n));
    selectText(m_femaleCountCombo, QString::number(d.defaultFemales()));
    selectText(m_maleCountCombo, QString::number(d.defaultMales()));
    // Kept for the Individual Input screen's design label.
    m_designCaption = d.caption();
}

// The checks run in order: the numbers, then a group design over already Mated rows, then board
// and metric consistency; the first failure is reported and the screen stays closed.
bool MainWindow::openInputScreen() {
    const MatingDesign& d = design();
    if (const auto error = d.checkNumbers(numberOfFemales(), numberOfMales())) {
        m_prompter.inform(MatingDesign::inputErrorTitle(), *error);
        return false;
    }
    if (d.isGroupDesign() && m_board.matedRowsInUse() > 0) {
        m_prompter.inform(QStringLiteral("Reoptimation Not Possible"),
                          QStringLiteral("Reoptimization is not possible for a 2 to 2 or 3 to 3 "
                                         "mating design when some matings have already "
                                         "occurred.\n\nPlease record the mated pairs with "
                                         "'Update Matings Table' first; the remaining "
                                         "individuals can then be paired under any design."));
        return false;
    }
    // Mated pairs not yet recorded keep their rows only under the same design and number of
    // females; anything else would drop them or record them under the wrong design.
    if (const auto refusal = CandidateSlots::checkBoardUnchanged(m_board, d, numberOfFemales())) {
        m_prompter.inform(CandidateSlots::boardChangedTitle(), *refusal);
        return false;
    }
    if (const auto refusal = CandidateSlots::checkMetricUnchanged(m_board, relatednessMetric())) {
        m_prompter.inform(CandidateSlots::boardChangedTitle(), *refusal);
        return false;
    }
    emit inputScreenRequested();
    return true;
}

void MainWindow::takeCurrentId(const QString& text) {
    // For example "ab12" becomes "AB12" through a second call; the first returns at once, so the
    // highlight happens only once.
    const QString upper = text.toUpper();
    if (upper != text) {
        // Setting the upper-case text runs this handler again, which highlights.
        m_currentIdEdit->setText(upper);
        return;
    }
    highlightTag();
    // Puts the cursor at the end of the text with no selection.
    m_currentIdEdit->end(false);
}

bool MainWindow::includePrefix() const {
    return m_includePrefixCheck->isChecked();
}

void MainWindow::highlightTag() {
    m_board.highlightTag(m_currentIdEdit->text());
}

void MainWindow::receiveTag(const QString& tagText) {
    m_rawTagEdit->setText(tagText);
}

void MainWindow::fillIdFromTag(const QString& text) {
    // The shown ID keeps or drops the prefix as the tick box stands when the tag arrives; its
    // change then reaches takeCurrentId.
    m_currentIdEdit->setText(TagText::shownId(text, m_includePrefixCheck->isChecked()));
}

void MainWindow::setTagReaderStatus(const QString& text, bool lost) {
    // The label is made on the first status and kept as a permanent status bar widget, stretched
    // across the bar.
    if (!m_tagReaderLabel) {
        m_tagReaderLabel = new QLabel(this);
        m_tagReaderLabel->setObjectName(QStringLiteral("tagReaderLabel"));
        statusBar()->addPermanentWidget(m_tagReaderLabel, 1);
    }
    showReaderStatus(m_tagReaderLabel, text, lost);
}

void MainWindow::recordMatings() {
    // The recorder decides when to call back; only then does matingsRecorded go out.
    m_recorder.record(m_board, [this] { emit matingsRecorded(); });
}

void MainWindow::printBoard() {
    // An empty board prints nothing, as the disabled Print entry also shows.
    if (m_board.rowsInUse() == 0)
        return;
    ReportDialog dialog(QStringLiteral("Print Mating Board"), m_prompter, *m_chooser, this);
    dialog.setObjectName(QStringLiteral("printBoardDialog"));
    // The sheet carries the database file name and the time m_clock gives now.
    dialog.setDocument(BoardSheet::build(m_board, m_settings.databaseFileName(), m_clock()));
    dialog.exec();
}

void MainWindow::showBatchReport() {
    BatchReportDialog dialog(m_db, m_settings, m_prompter, *m_chooser, this);
    // The dialog is shown only when load() returns true.
    if (dialog.load())
        dialog.exec();
}

void MainWindow::showAbout() {
    // Modal; the About box closes on a click anywhere.
    AboutDialog about(this);
    about.exec();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Once the operator has said Yes, later closes are accepted without asking again.
    if (m_exiting) {
        event->accept();
        return;
    }
    // Unrecorded Mated rows stay in the board's journal, but the operator may not know that.
    QString question = QStringLiteral("Do you wish to exit the Pairloom software?");
    if (const int mated = m_board.matedRowsInUse(); mated > 0)
        question = unrecordedPairsText(mated) + QStringLiteral("\n\n") + question;
    const bool leave =
        m_prompter.askYesNo(QStringLiteral("Exit Software"), question, Prompter::Answer::No);
    if (!leave) {
        event->ignore();
        return;
    }
    // Set before m_quit runs, so any close that follows during the exit is accepted at once. With
    // no quit action set, only this window closes.
    m_exiting = true;
    event->accept();
    if (m_quit)
        m_quit();
}
