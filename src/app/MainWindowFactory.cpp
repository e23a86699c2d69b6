#include "app/MainWindowFactory.h"

#include "app/FirstStart.h"
#include "app/MainWindow.h"
#include "app/QuitOnSignal.h"
#include "app/SpawnDayPlanHook.h"
#include "board/BoardJournal.h"
#include "database/engine/MatingDatabase.h"
#include "database/screens/DatabaseSettingsDialog.h"
#include "database/settings/DatabaseRights.h"
#include "database/settings/DatabaseScreenState.h"
#include "database/settings/DatabaseSettings.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "database/settings/SettingsFolder.h"
#include "entry/ProceedAction.h"
#include "entry/TagReader.h"
#include "entry/TagRouter.h"
#include "entry/screens/IndividualInputDialog.h"
#include "pairing/MatingDesign.h"
#include "ui/FileChooser.h"
#include "ui/QtPrompter.h"
#include "warnings/FlagSettings.h"
#include "warnings/MetricSettings.h"
#include "warnings/PopulationThresholds.h"
#include "warnings/screens/GeneticSummaryDialog.h"
#include "warnings/screens/ParentageDialog.h"
#include "warnings/screens/WarningSettingsDialog.h"

#include <QDir>
#include <QPointer>

#include <memory>

// What the screens share for the whole run: the one DatabaseSettings, the state and engine of
// the database settings screen, the warning settings and the pairing engine's thresholds.
struct MainWindowFactory::Session {
    explicit Session(const ProgramOptions& o)
        : options(o)
        , folder(o.settingsDir.isEmpty() ? SettingsFolder() : SettingsFolder(o.settingsDir)) {}

    ProgramOptions options;
    QtPrompter prompter;
    QtFileChooser chooser;
    SettingsFolder folder;
    DatabaseSettings settings;
    DatabaseScreenState screenState;
    MatingDatabase screenDb;
    FlagSettings flags{settings};
    PopulationThresholds popRelVals;
    // The tag reader and where its tags go. The Individual Input screen registers itself with
    // tagRouter as the Input receiver and asks its questions through inputPrompter, which keeps
    // tags back while one of its boxes is open.
    TagRouter tagRouter;
    TagReader tagReader;
    TagHoldingPrompter inputPrompter{prompter, tagRouter};
    BoardJournal journal{folder}; // outlives the window whose board it follows
    std::unique_ptr<MainWindow> window;
    // Created once and hidden by Save and Cancel, so its values last for the whole run.
    std::unique_ptr<WarningSettingsDialog> flagsScreen;
    std::unique_ptr<DatabaseSettingsDialog>
        databaseScreen; // goes before the window and what it edits
};

namespace {

// Connects a screen's own database to the configured one, showing the engine's error (number,
// source, description) when it cannot be opened. False then.
bool connectScreenDatabase(MatingDatabase& db, const DatabaseSettings& settings,
                           Prompter& prompter) {
    // A connection the server closed is opened again by the database itself; the operator
    // hears of it through the screen's prompter.
    db.setConnectionNotice([&prompter](const QString& text) {
        prompter.inform(QStringLiteral("Database Connection"), text);
    });
    if (const auto error = setDBase(db, settings)) {
        prompter.inform(QStringLiteral("Error"), error->report(), Prompter::Icon::Critical);
        return false;
    }
    return true;
}

// Keeps a screen's account of the reader up to date.
template <typename Screen>
void showReaderState(const TagReader& reader, Screen& screen) {
    const auto show = [&reader, &screen] {
        screen.setTagReaderStatus(reader.statusText(), reader.state() == TagReader::State::Lost);
    };
    show();
    QObject::connect(&reader, &TagReader::stateChanged, &screen, show);
}

// Start-up: a role that lacks a right the workstation needs is named now, not after the
// animals were mated. False then, so that the database settings screen opens.
bool hasWorkstationRights(MatingDatabase& db, const DatabaseSettings& settings,
                          Prompter& prompter) {
    try {
        if (const auto lacking =
                DatabaseRights::missingText(db, settings, DatabaseRights::Use::Workstation)) {
            prompter.inform(QStringLiteral("Missing Database Rights"), *lacking,
                            Prompter::Icon::Exclamation);
            return false;
        }
    } catch (const DatabaseError& e) {
        prompter.inform(QStringLiteral("Error"), e.report(), Prompter::Icon::Critical);
        return false;
    }
    return true;
}

} // namespace

bool readDatabaseSettingsAtStartup(const SettingsFolder& folder, DatabaseSettings& settings,
                                   DatabaseScreenState& state, MatingDatabase& screenDb,
                                   MatingDatabase& mainDb, Prompter& prompter) {
    // Without its connection, or its rights, the main screen could record nothing: the settings
    // count as not read.
    return importDbaseSettings(folder, settings, state, screenDb, prompter).ok &&
           connectScreenDatabase(mainDb, settings, prompter) &&
           hasWorkstationRights(mainDb, settings, prompter);
}

void connectTagReader(TagReader& reader, TagRouter& router, MainWindow& window) {
    reader.setTaker([&router](const QString& tag) { return router.route(tag); });
    router.setReceiver(
        TagRouter::Screen::Main, [&window] { return window.isVisible(); },
        [&window](const QString& tag) { window.receiveTag(tag); });
    showReaderState(reader, window);
}

void connectInputScreen(MainWindow& window, Prompter& prompter, const DatabaseSettings& settings,
                        const SettingsFolder& folder, const InputScreenServices& services) {
    // Loaded on its first use and discarded when matings are recorded; a child of the main
    // screen, so it never outlives it.
    auto input = std::make_shared<QPointer<IndividualInputDialog>>();
    MainWindow* main = &window;
    TagRouter* router = services.tagRouter;
    const TagReader* reader = services.tagReader;
    const FlagSettings& flags = services.flags;
    const PopulationThresholds& popRelVals = services.popRelVals;

    auto proceed = [=, &prompter, &settings, &flags, &popRelVals] {
        IndividualInputDialog* screen = *input;
        screen->saveLists();
        const CandidateSlots& candidates = screen->candidateSlots();
        if (candidates.checkFamilyIdsUnique(prompter))
            return;
        const ProceedInput proceedInput = candidates.toProceedInput(
            main->design(), main->numberOfFemales(), main->numberOfMales(),
            screen->optimizeMatings(), screen->familyIdPrefix(), main->chosenMetric(), folder);
        const ProceedAction action(screen->database(), settings, flags, popRelVals);
        if (action.run(proceedInput, main->board(), prompter) == ProceedAction::Ending::Done)
            screen->finishProceed();
    };

    QObject::connect(main, &MainWindow::inputScreenRequested, main, [=, &prompter, &settings] {
        if (!*input) {
            *input = new IndividualInputDialog(prompter, settings, folder, main);
            IndividualInputDialog* screen = *input;
            screen->setIncludePrefix([main] { return main->includePrefix(); });
            // A board with rows before the screen was ever opened came back from its journal.
            if (main->board().rowsInUse() > 0)
                if (const MatingDesign* d = MatingDesign::byName(main->board().matingDesign()))
                    screen->fillFromBoard(main->board(), *d);
            QObject::connect(screen, &IndividualInputDialog::proceedRequested, screen, proceed);
            screen->setTagRouter(router);
            if (reader)
                showReaderState(*reader, *screen);
            if (router) {
                router->setReceiver(
                    TagRouter::Screen::Input, [input] { return *input && (*input)->isVisible(); },
                    [input](const QString& tag) {
                        if (*input)
                            (*input)->receiveTag(tag);
                    });
            }
        }
        // Its own connection follows the database settings, also after they were changed. A
        // database that cannot be opened is reported and the screen stays closed: every ID would
        // only fail.
        if ((!(*input)->database().isOpen() ||
             (*input)->database().location() != settings.databasePath) &&
            !connectScreenDatabase((*input)->database(), settings, prompter))
            return;
        // Prepared each time it is about to be shown, not on every activation.
        (*input)->prepare(main->board(), main->design(), main->numberOfFemales(),
                          main->numberOfMales(), main->optimizeMatings());
        (*input)->exec();
    });
    QObject::connect(main, &MainWindow::matingsRecorded, main, [=] {
        if (!*input)
            return;
        main->setOptimizeMatings((*input)->optimizeMatings());
        delete input->data();
    });
}

// The way in the operator chose at the first start; the start-up then goes on as usual: the
// settings screen opens on the chosen database, or the demo's settings make the program ready.
void MainWindowFactory::beginFirstStart(Session& session) {
    switch (FirstStart::ask(session.prompter)) {
    case FirstStart::Way::OpenExisting:
        session.databaseScreen->openExistingDatabase();
        break;
    case FirstStart::Way::CreateNew:
        session.databaseScreen->createNewDatabase();
        break;
    case FirstStart::Way::Demo:
        if (const auto error = FirstStart::setUpDemo(
                FirstStart::demoDatabasePath(session.options.settingsDir), session.folder))
            session.prompter.inform(QStringLiteral("Demo Database Not Written"), *error,
                                    Prompter::Icon::Critical);
        break;
    case FirstStart::Way::Settings:
        break;
    }
}

MainWindowFactory::MainWindowFactory(ProgramOptions options)
    : m_session(std::make_unique<Session>(options)) {}

MainWindowFactory::~MainWindowFactory() = default;

QWidget* MainWindowFactory::showMainWindow(const PermutationTables&) {
    Session* session = m_session.get();
    StartupReaders readers;
    readers.importDbaseSettings = [session] {
        return readDatabaseSettingsAtStartup(session->folder, session->settings,
                                             session->screenState, session->screenDb,
                                             session->window->database(), session->prompter);
    };
    readers.importFlagSettings = [session] {
        return session->flags.importFlagSettings(session->folder, session->prompter).ok;
    };
    readers.importPercSettings = [session] {
        return session->flags.importPercSettings(session->folder, session->popRelVals).ok;
    };
    readers.percentileWarningOn = [session] { return session->flags.percentileWarningOn(); };

    session->window = std::make_unique<MainWindow>(session->prompter, session->settings,
                                                   session->folder, readers);
    MainWindow* window = session->window.get();
    session->flagsScreen = std::make_unique<WarningSettingsDialog>(
        session->flags, session->folder, session->popRelVals, session->prompter, window);
    connectFlagSettingsScreen(*window, *session->flagsScreen);
    session->prompter.setParent(window);
    session->prompter.setEnding(&QuitOnSignal::requested);
    // The reader's port is opened before the main screen is shown. No port: typed IDs only.
    session->tagReader.openForProgram(session->options.serialPort);
    // Unplugged and plugged in again, or plugged in late: the reader is looked for meanwhile.
    session->tagReader.keepLooking(true);
    connectTagReader(session->tagReader, session->tagRouter, *window);
    session->databaseScreen = std::make_unique<DatabaseSettingsDialog>(
        session->settings, session->screenState, session->screenDb, session->prompter,
        session->chooser, session->folder, &session->flags);
    connectDatabaseSettingsScreen(*window, *session->databaseScreen, session->prompter);
    connectGeneticSummary(*window, session->settings, session->prompter, session->chooser);
    connectParentage(*window, session->settings, session->prompter, session->chooser);
    connectSpawnDayPlan(*window, session->settings, session->flags, session->popRelVals,
                        session->folder, session->prompter, session->chooser, &session->tagRouter);
    window->setSettingsMenuEnabled(true, true);
    // The Individual Input screen asks through inputPrompter, which holds back a tag that
    // arrives while one of its boxes is open.
    connectInputScreen(
        *window, session->inputPrompter, session->settings, session->folder,
        {session->flags, session->popRelVals, &session->tagRouter, &session->tagReader});
    window->show();
    if (FirstStart::isFirst(session->folder))
        beginFirstStart(*session);
    window->startUp();
    keepBoardJournal(*window, session->journal, session->prompter, &QuitOnSignal::requested);
    return window;
}

void keepBoardJournal(MainWindow& window, BoardJournal& journal, Prompter& prompter,
                      const std::function<bool()>& ending) {
    MatingBoard& board = window.board();
    if (offerJournaledBoard(journal, board, prompter, ending) == JournalOffer::Restored)
        window.followBoard();
    auto reported = std::make_shared<bool>(false);
    const auto save = [&board, &journal, &prompter, reported] {
        const Result saved = journal.save(board);
        if (saved) {
            *reported = false;
            return;
        }
        if (*reported)
            return;
        *reported = true;
        prompter.inform(QStringLiteral("Mating Board Not Saved"),
                        QStringLiteral("The mating board could not be saved to %1 (%2).\n\nA crash "
                                       "now would lose its marks: record the mated pairs soon.")
                            .arg(QDir::toNativeSeparators(journal.path()), saved.error),
                        Prompter::Icon::Exclamation);
    };
    QObject::connect(&board, &MatingBoard::rowChanged, &window, save);
    QObject::connect(&board, &MatingBoard::boardFieldsChanged, &window, save);
}

void connectFlagSettingsScreen(MainWindow& window, WarningSettingsDialog& screen) {
    QObject::connect(&window, &MainWindow::flagSettingsRequested, &screen, [&window, &screen] {
        screen.setMetric(window.chosenMetric());
        screen.exec();
    });
    QObject::connect(&screen, &WarningSettingsDialog::flagSettingsSaved, &window,
                     &MainWindow::flagSettingsSaved);
}

void connectGeneticSummary(MainWindow& window, const DatabaseSettings& settings, Prompter& prompter,
                           FileChooser& chooser) {
    QObject::connect(&window, &MainWindow::geneticSummaryRequested, &window,
                     [&window, &settings, &prompter, &chooser] {
                         if (settings.geneticsTable.isEmpty()) {
                             prompter.inform(QStringLiteral("Genetic Summary"),
                                             QStringLiteral("Specify the genetics table in the "
                                                            "Database Settings first."));
                             return;
                         }
                         GeneticSummaryDialog dialog(settings, window.chosenMetric(), prompter,
                                                     chooser, &window);
                         if (dialog.calculate())
                             dialog.exec();
                     });
}

void connectParentage(MainWindow& window, const DatabaseSettings& settings, Prompter& prompter,
                      FileChooser& chooser) {
    QObject::connect(&window, &MainWindow::parentageRequested, &window,
                     [&window, &settings, &prompter, &chooser] {
                         if (settings.geneticsTable.isEmpty()) {
                             prompter.inform(QStringLiteral("Parentage"),
                                             QStringLiteral("Specify the genetics table in the "
                                                            "Database Settings first."));
                             return;
                         }
                         ParentageDialog dialog(settings, prompter, chooser, &window);
                         dialog.exec();
                     });
}

void connectDatabaseSettingsScreen(MainWindow& window, DatabaseSettingsDialog& screen,
                                   Prompter& prompter) {
    QObject::connect(&window, &MainWindow::databaseSettingsRequested, &screen, [&screen] {
        const DatabaseSettings& settings = screen.editor().settings();
        if (settings.geneticsTable.isEmpty())
            screen.disableGeneticsSide();
        if (settings.matingsTable.isEmpty())
            screen.disableMatingsSide();
        screen.showModal();
    });
    const auto connectMain = [&window, &screen, &prompter] {
        // The screen has just opened this database itself: a failure here is shown, and the
        // settings stay saved.
        connectScreenDatabase(window.database(), screen.editor().settings(), prompter);
        window.databaseSettingsSaved();
    };
    QObject::connect(&screen, &DatabaseSettingsDialog::saved, &window, connectMain);
    // The settings file's mapping, which waited for its server at start-up, is loaded now.
    QObject::connect(&screen, &DatabaseSettingsDialog::loadedLate, &window, connectMain);
}
