#include "app/MainWindowFactory.h"

#include "app/MainWindow.h"
#include "database/DatabaseScreenState.h"
#include "database/DatabaseSettings.h"
#include "database/DatabaseSettingsFile.h"
#include "database/MatingDatabase.h"
#include "database/SettingsFolder.h"
#include "entry/TagReader.h"
#include "entry/TagRouter.h"
#include "ui/QtPrompter.h"
#include "warnings/FlagSettings.h"
#include "warnings/PopulationThresholds.h"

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
    // The tag reader and where its tags go. The Individual Input screen registers itself with
    // tagRouter as the Input receiver and asks its questions through inputPrompter, which keeps
    // tags back while one of its boxes is open.
    TagRouter tagRouter;
    TagReader tagReader;
    TagHoldingPrompter inputPrompter{prompter, tagRouter};
    frmMain* window = nullptr;
};

} // namespace

void connectTagReader(TagReader& reader, TagRouter& router, frmMain& window) {
    reader.setTaker([&router](const QString& tag) { return router.route(tag); });
    router.setReceiver(
        TagRouter::Screen::Main, [&window] { return window.isVisible(); },
        [&window](const QString& tag) { window.receiveTag(tag); });
    window.setTagReaderStatus(reader.statusText());
    QObject::connect(&reader, &TagReader::portLost, &window,
                     [&reader, &window] { window.setTagReaderStatus(reader.statusText()); });
}

QWidget* showMainWindow(const PermutationTables&, const QString& serialPort) {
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
    // The session outlives every use the window makes of it.
    QObject::connect(window, &QObject::destroyed, [session] { delete session; });
    // The reader's port is opened before the main screen is shown. No port: typed IDs only.
    session->tagReader.openForProgram(serialPort);
    connectTagReader(session->tagReader, session->tagRouter, *window);
    window->show();
    window->startUp();
    return window;
}
