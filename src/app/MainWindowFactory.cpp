#include "app/MainWindowFactory.h"

#include "app/MainWindow.h"
#include "database/DatabaseScreenState.h"
#include "database/DatabaseSettings.h"
#include "database/DatabaseSettingsFile.h"
#include "database/MatingDatabase.h"
#include "database/SettingsFolder.h"
#include "database/screens/DataSpecScreen.h"
#include "database/screens/FileChooser.h"
#include "ui/QtPrompter.h"
#include "warnings/FlagSettings.h"
#include "warnings/PopulationThresholds.h"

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
    std::unique_ptr<frmMain> window;
    std::unique_ptr<frmDataSpec> dataSpec; // goes before the window and what it edits
};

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
    session->dataSpec = std::make_unique<frmDataSpec>(
        session->settings, session->screenState, session->screenDb, session->prompter,
        session->chooser, session->folder, &session->flags);
    connectDatabaseSettingsScreen(*window, *session->dataSpec);
    window->setSettingsMenuEnabled(true, false);
    window->show();
    window->startUp();
    return window;
}

void connectDatabaseSettingsScreen(frmMain& window, frmDataSpec& screen) {
    QObject::connect(&window, &frmMain::databaseSettingsRequested, &screen, [&screen] {
        const DatabaseSettings& settings = screen.editor().settings();
        if (settings.geneticsTable.isEmpty())
            screen.disableGenFrame();
        if (settings.matingsTable.isEmpty())
            screen.disableMatFrame();
        screen.showModal();
    });
    QObject::connect(&screen, &frmDataSpec::saved, &window, [&window, &screen] {
        setDBase(window.database(), screen.editor().settings());
        window.databaseSettingsSaved();
    });
}
