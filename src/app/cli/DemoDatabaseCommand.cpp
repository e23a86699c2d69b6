#include "app/cli/CliCommands.h"
#include "app/cli/CommandLine.h"

#include "database/engine/MatingDatabase.h"
#include "database/imports/InterruptCleanup.h"
#include "database/settings/DemoDatabase.h"
#include "database/settings/SettingsFolder.h"
#include "warnings/DemoSettings.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// pairloom-cli demo-database FILE [--settings-dir DIR]
//
// Writes the demo database to FILE and the settings that map it into the settings folder (the
// standard one unless --settings-dir names another). Settings files that already exist are
// left alone, so an operator's own configuration is never overwritten.
int runDemoDatabaseCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    CommandLine commandLine(u"demo-database"_s, u"FILE [--settings-dir DIR]"_s,
                            u"Writes a made-up demo database (300 animals, 3 populations, 5 "
                            "cohorts, 12 loci, three earlier batches) to FILE and the settings "
                            "that map it. Existing settings files are left as they are."_s);
    QCommandLineParser& parser = commandLine.parser();
    const QCommandLineOption settingsDirOption(
        u"settings-dir"_s, u"The settings folder (default: the per-user one)."_s, u"DIR"_s);
    parser.addOption(settingsDirOption);
    parser.addPositionalArgument(u"FILE"_s, u"The SQLite file to write."_s);
    if (const auto status = commandLine.parse(args, out, err))
        return *status;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return commandLine.refuse(err, u"unexpected argument "_s + positional.at(1));
    const QString file = positional.value(0);
    if (file.isEmpty())
        return commandLine.refuse(err, u"name the database FILE to write"_s);
    const QString settingsDir = parser.value(settingsDirOption);
    if (parser.isSet(settingsDirOption) && settingsDir.isEmpty())
        return commandLine.refuse(err, u"--settings-dir needs a folder"_s);
    const QString path = QFileInfo(file).absoluteFilePath();
    // Ctrl+C or SIGTERM removes the partial file rather than leaving it beside the target.
    InterruptCleanup::installHandlers();
    try {
        DemoDatabase::write(path);
    } catch (const DatabaseError& e) {
        err << "demo-database: " << e.description() << Qt::endl;
        return 1;
    }
    out << "Wrote the demo database " << QDir::toNativeSeparators(path) << Qt::endl;
    try {
        // A pair to try first: mated in an earlier batch, so the board warns about it.
        MatingDatabase db;
        db.open(path);
        const QList<DbRow> pair = db.query(QStringLiteral("SELECT \"Dam\", \"Sire\" FROM ") +
                                           db.quoteName(DemoDatabase::matingsTable) +
                                           QStringLiteral(" WHERE \"Batch\" = 1"));
        if (!pair.isEmpty())
            out << "Try pairing " << pair[0][0].toString() << " with " << pair[0][1].toString()
                << ": they were mated in batch 1" << Qt::endl;
    } catch (const DatabaseError& e) {
        // Only a hint: the database is written all the same.
        err << "demo-database: no pair to try first: " << e.description() << Qt::endl;
    }

    const SettingsFolder folder =
        settingsDir.isEmpty() ? SettingsFolder() : SettingsFolder(settingsDir);
    if (const auto error = DemoSettings::writeMissing(
            path, folder, [&out](const QString& line) { out << line << Qt::endl; })) {
        err << "demo-database: " << *error << Qt::endl;
        return 1;
    }
    return 0;
}
