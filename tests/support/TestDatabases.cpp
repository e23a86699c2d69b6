/*
 * Supplies the engine list for data-driven tests and ScratchDatabase, a per-test database that the
 * constructor creates and the destructor removes. SQLite is always listed; PostgreSQL is listed
 * only when PAIRLOOM_TEST_PG_URI is non-empty. A postgres ScratchDatabase creates a uniquely named
 * database through an admin connection to that URI. A sqlite one creates a temporary folder
 * holding one file. location() is fixed once the constructor ends.
 */
#include "TestDatabases.h"

#include "database/engine/MatingDatabase.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

QString serverUri() {
    return qEnvironmentVariable("PAIRLOOM_TEST_PG_URI");
}

// Shared by every ScratchDatabase in the process; together with the PID and a random draw it keeps
// names apart. For example, PID 4242, the third object and a draw of 517 give
// pairloom_test_4242_2_517.
QAtomicInt scratchCounter;

} // namespace

QStringList testEngines() {
    QStringList engines{QStringLiteral("sqlite")};
    if (!serverUri().isEmpty())
        engines << QStringLiteral("postgres");
    return engines;
}

void addEngineColumn() {
    QTest::addColumn<QString>("engine");
    for (const QString& engine : testEngines())
        QTest::newRow(qPrintable(engine)) << engine;
}

ScratchDatabase::ScratchDatabase(const QString& engine)
    : m_engine(engine) {
    if (engine == QLatin1String("postgres")) {
        const QString server = serverUri();
        if (server.isEmpty())
            qFatal("ScratchDatabase: PAIRLOOM_TEST_PG_URI is not set");
        m_pgName = QStringLiteral("pairloom_test_%1_%2_%3")
                       .arg(QCoreApplication::applicationPid())
                       .arg(scratchCounter.fetchAndAddRelaxed(1))
                       .arg(QRandomGenerator::global()->bounded(1000000));
        MatingDatabase admin;
        admin.open(server);
        admin.execute(QStringLiteral("CREATE DATABASE %1").arg(admin.quoteName(m_pgName)));
        QUrl url(server);
        // The server URI with its path replaced by the new database name.
        url.setPath(QLatin1Char('/') + m_pgName);
        m_location = url.toString();
    } else {
        // QTemporaryDir is not copyable; keep the path and remove it ourselves.
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pairloom-test-XXXXXX"));
        // Keeps the folder after dir goes out of scope; the destructor removes it through
        // m_tempDir.
        dir.setAutoRemove(false);
        if (!dir.isValid())
            qFatal("ScratchDatabase: cannot create a temporary folder");
        m_tempDir = dir.path();
        m_location = m_tempDir + QStringLiteral("/scratch.sqlite");
        MatingDatabase create;
        create.open(m_location, MatingDatabase::OpenMode::CreateIfMissing);
    }
}

ScratchDatabase::~ScratchDatabase() {
    if (!m_pgName.isEmpty()) {
        try {
            MatingDatabase admin;
            admin.open(serverUri());
            // Errors are caught because a destructor must not throw; a failed drop only logs a
            // warning.
            admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                              .arg(admin.quoteName(m_pgName)));
        } catch (const DatabaseError& e) {
            qWarning("ScratchDatabase: cannot drop %s: %s", qPrintable(m_pgName),
                     qPrintable(e.description()));
        }
    }
    if (!m_tempDir.isEmpty())
        QDir(m_tempDir).removeRecursively();
}
