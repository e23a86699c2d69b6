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

#include <QCoreApplication>

#include <memory>

namespace {

// What the screens share for the whole run: the one DatabaseSettings, the state and engine of
// the database settings screen, the warning settings and the pairing engine's thresholds.
struct Session {
    QtPrompter prompter;
    QtFileChooser chooser;
    SettingsFolder folder = SettingsFolder::fromArguments(QCoreApplication::arguments());
    DatabaseSettings settings;
    DatabaseScreenState screenState;
    MatingDatabase screenDb;
    FlagSettings flags{settings};
    PopulationThresholds popRelVals;
    frmMain* window = nullptr;
    std::unique_ptr<frmDataSpec> dataSpec;
};

} // namespace

QWidget* showMainWindow(const PermutationTables&) {
    auto* session = new Session;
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

    auto* window = new frmMain(session->prompter, session->settings, session->folder, readers);
    session->window = window;
    window->setAttribute(Qt::WA_DeleteOnClose);
    session->prompter.setParent(window);
    session->dataSpec = std::make_unique<frmDataSpec>(
        session->settings, session->screenState, session->screenDb, session->prompter,
        session->chooser, session->folder, &session->flags);
    connectDatabaseSettingsScreen(*window, *session->dataSpec, {});
    // The session outlives every use the window makes of it.
    QObject::connect(window, &QObject::destroyed, [session] { delete session; });
    window->show();
    window->startUp();
    return window;
}

void connectDatabaseSettingsScreen(frmMain& window, frmDataSpec& screen,
                                   std::function<void()> openFlagSettings) {
    auto open = [&screen] {
        const DatabaseSettings& settings = screen.editor().settings();
        if (settings.geneticsTable.isEmpty())
            screen.disableGenFrame();
        if (settings.matingsTable.isEmpty())
            screen.disableMatFrame();
        screen.showModal();
    };
    window.setSettingsScreens({open, std::move(openFlagSettings)});
    QObject::connect(&screen, &frmDataSpec::saved, &window, [&window, &screen] {
        setDBase(window.database(), screen.editor().settings());
        window.databaseSettingsSaved();
    });
}
