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

#include <QCoreApplication>
#include <QPointer>

#include <memory>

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

void connectInputScreen(frmMain& window, Prompter& prompter, const DatabaseSettings& settings,
                        const SettingsFolder& folder) {
    // Loaded on its first use and discarded when matings are recorded; a child of the main
    // screen, so it never outlives it.
    auto input = std::make_shared<QPointer<frmInput>>();
    frmMain* main = &window;
    window.setInputScreen({
        [=, &prompter, &settings] {
            if (!*input) {
                *input = new frmInput(prompter, settings, folder, main);
                setDBase((*input)->database(), settings);
            }
            // Prepared each time it is about to be shown, not on every activation.
            (*input)->prepare(main->board(), main->design(), main->numberOfFemales(),
                              main->numberOfMales(), main->varOpt() != 0);
            (*input)->exec();
        },
        [=] { return *input ? (*input)->optimizeMatings() : main->varOpt() != 0; },
        [=] { delete input->data(); },
    });
}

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
    connectInputScreen(*window, session->prompter, session->settings, session->folder);
    // The session outlives every use the window makes of it.
    QObject::connect(window, &QObject::destroyed, [session] { delete session; });
    window->show();
    window->startUp();
    return window;
}
