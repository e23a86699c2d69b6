#include "app/MainWindowFactory.h"

#include "app/MainWindow.h"
#include "database/DatabaseScreenState.h"
#include "database/DatabaseSettings.h"
#include "database/DatabaseSettingsFile.h"
#include "database/MatingDatabase.h"
#include "database/SettingsFolder.h"
#include "ui/QtPrompter.h"
#include "warnings/FlagSettings.h"
#include "warnings/PopulationThresholds.h"
#include "warnings/screens/FlagsScreen.h"

#include <QCoreApplication>

namespace {

// What the screens share for the whole run: the one DatabaseSettings, the state and engine of
// the database settings screen, the warning settings and the pairing engine's thresholds.
struct Session {
    QtPrompter prompter;
    SettingsFolder folder = SettingsFolder::fromArguments(QCoreApplication::arguments());
    DatabaseSettings settings;
    DatabaseScreenState screenState;
    MatingDatabase screenDb;
    FlagSettings flags{settings};
    PopulationThresholds popRelVals;
    frmMain* window = nullptr;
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
    // Created once and hidden by Save and Cancel, so its values last for the whole run.
    auto* flagsScreen = new frmFlags(session->flags, session->folder, session->popRelVals,
                                     session->prompter, window);
    connectFlagSettingsScreen(*window, *flagsScreen);
    session->prompter.setParent(window);
    // The session outlives every use the window makes of it.
    QObject::connect(window, &QObject::destroyed, [session] { delete session; });
    window->show();
    window->startUp();
    return window;
}

void connectFlagSettingsScreen(frmMain& window, frmFlags& screen) {
    window.setSettingsScreens({{}, [&screen] {
                                   screen.refresh();
                                   screen.exec();
                               }});
    QObject::connect(&screen, &frmFlags::flagSettingsSaved, &window, &frmMain::flagSettingsSaved);
}
