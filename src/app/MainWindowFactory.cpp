#include "app/MainWindowFactory.h"

#include "app/MainWindow.h"
#include "database/DatabaseScreenState.h"
#include "database/DatabaseSettings.h"
#include "database/DatabaseSettingsFile.h"
#include "database/MatingDatabase.h"
#include "database/SettingsFolder.h"
#include "entry/screens/InputScreen.h"
#include "ui/QtPrompter.h"
#include "warnings/FlagSettings.h"
#include "warnings/PopulationThresholds.h"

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
    SettingsFolder folder;
    DatabaseSettings settings;
    DatabaseScreenState screenState;
    MatingDatabase screenDb;
    FlagSettings flags{settings};
    PopulationThresholds popRelVals;
    std::unique_ptr<frmMain> window;
};

void connectInputScreen(frmMain& window, Prompter& prompter, const DatabaseSettings& settings,
                        const SettingsFolder& folder, std::function<void(frmInput&)> loaded) {
    // Loaded on its first use and discarded when matings are recorded; a child of the main
    // screen, so it never outlives it.
    auto input = std::make_shared<QPointer<frmInput>>();
    frmMain* main = &window;
    QObject::connect(main, &frmMain::inputScreenRequested, main, [=, &prompter, &settings] {
        if (!*input) {
            *input = new frmInput(prompter, settings, folder, main);
            (*input)->setIncludePrefix([main] { return main->includePrefix(); });
            if (loaded)
                loaded(**input);
        }
        // Its own connection follows the database settings, also after they were changed.
        if (!(*input)->database().isOpen() ||
            (*input)->database().location() != settings.databasePath)
            setDBase((*input)->database(), settings);
        // Prepared each time it is about to be shown, not on every activation.
        (*input)->prepare(main->board(), main->design(), main->numberOfFemales(),
                          main->numberOfMales(), main->varOpt() != 0);
        (*input)->exec();
    });
    QObject::connect(main, &frmMain::matingsRecorded, main, [=] {
        if (!*input)
            return;
        main->setVarOpt((*input)->optimizeMatings() ? 1 : 0);
        delete input->data();
    });
}

MainWindowFactory::MainWindowFactory(ProgramOptions options)
    : m_session(std::make_unique<Session>(options)) {}

MainWindowFactory::~MainWindowFactory() = default;

QWidget* MainWindowFactory::showMainWindow(const PermutationTables&) {
    Session* session = m_session.get();
    StartupReaders readers;
    readers.importDbaseSettings = [session] {
        const bool read =
            importDbaseSettings(session->folder, session->settings, session->screenState,
                                session->screenDb, session->prompter);
        if (read)
            setDBase(session->window->database(), session->settings);
        return read;
    };
    readers.importFlagSettings = [session] {
        return session->flags.importFlagSettings(session->folder, session->prompter);
    };
    readers.importPercSettings = [session] {
        return session->flags.importPercSettings(session->folder, session->popRelVals);
    };
    readers.percentileWarningOn = [session] { return session->flags.percentileWarningOn(); };

    session->window =
        std::make_unique<frmMain>(session->prompter, session->settings, session->folder, readers);
    frmMain* window = session->window.get();
    session->prompter.setParent(window);
    connectInputScreen(*window, session->prompter, session->settings, session->folder);
    window->show();
    window->startUp();
    return window;
}
