#include "database/engine/MatingDatabaseImpl.h"

#include <utility>

// A connection the server closed (a restart, an administrator, the network) is opened again on
// the next statement: a read runs once more, work inside a transaction is reported undone, and
// a COMMIT that got no answer asks the server what became of it.

DatabaseError MatingDatabase::Impl::lostError(DatabaseError::Lost kind, const QString& why) const {
    const QString server = serverAddress(QUrl(location));
    QString text;
    switch (kind) {
    case DatabaseError::Lost::Restored:
        text = QStringLiteral("The database connection was lost and has been restored; the "
                              "server undid the unfinished work, so none of it was stored (%1).")
                   .arg(why);
        break;
    case DatabaseError::Lost::StillAway:
        text = QStringLiteral("The database connection was lost and the server at %1 is still "
                              "away: %2")
                   .arg(server, why);
        break;
    case DatabaseError::Lost::OutcomeUnknown:
    case DatabaseError::Lost::No:
        text = QStringLiteral("The database connection was lost while the server at %1 was "
                              "storing the work; whether it was stored is not known (%2).")
                   .arg(server, why);
        break;
    }
    DatabaseError e(errEngineFailure, source(), text);
    e.setLost(kind);
    return e;
}

void MatingDatabase::Impl::reopen() {
    inTransaction = false;
    forget();
    disconnect();
    try {
        connect(location);
    } catch (const DatabaseError& e) {
        broken = true;
        throw lostError(DatabaseError::Lost::StillAway, e.description());
    }
    broken = false;
    restored = true;
}

void MatingDatabase::Impl::recover(const QSqlError& e, bool mayRepeat) {
    if (!connectionLost())
        throw error(e);
    const DatabaseError cause = error(e);
    const bool wasInTransaction = inTransaction;
    reopen();
    if (wasInTransaction)
        throw lostError(DatabaseError::Lost::Restored, cause.description());
    if (!mayRepeat) {
        restored = false;
        throw lostError(DatabaseError::Lost::OutcomeUnknown, cause.description());
    }
}

void MatingDatabase::Impl::workDone() {
    if (inTransaction || !restored)
        return;
    restored = false;
    if (notice)
        notice(restoredText());
}

QSqlQuery MatingDatabase::Impl::run(const QString& sql, const QVariantList& values,
                                    bool mayRepeat) {
    requireOpen();
    if (broken)
        reopen();
    {
        QSqlQuery q(db());
        if (exec(q, sql, values)) {
            workDone();
            return q;
        }
        const QSqlError e = q.lastError();
        if (inTransaction && !connectionLost()) {
            // PostgreSQL refuses to free the statement until the failed transaction is
            // rolled back: it goes with the rollback.
            failedQuery = std::make_unique<QSqlQuery>(std::move(q));
            throw error(e);
        }
        q = QSqlQuery(); // no query may outlive the connection it ran on
        recover(e, mayRepeat);
    }
    QSqlQuery again(db());
    if (!exec(again, sql, values)) {
        restored = false;
        throw error(again.lastError());
    }
    workDone();
    return again;
}

void MatingDatabase::commit() {
    d->requireOpen();
    // The transaction's id, if it wrote anything, so that its fate can be asked on a new
    // connection when COMMIT gets no answer.
    QVariant xid;
    if (d->engine == Engine::Postgres) {
        QSqlQuery q = d->run(QStringLiteral("SELECT txid_current_if_assigned()"), {});
        if (q.next())
            xid = q.value(0);
    }
    QSqlDatabase db = d->db();
    if (db.commit()) {
        d->inTransaction = false;
        d->forget();
        d->workDone();
        return;
    }
    const QSqlError failure = db.lastError();
    db = QSqlDatabase();
    if (!d->connectionLost()) {
        const DatabaseError e = d->error(failure);
        rollback();
        throw e;
    }
    const QString why = d->error(failure).description();
    try {
        d->reopen();
    } catch (const DatabaseError& e) {
        throw d->lostError(xid.isNull() ? DatabaseError::Lost::StillAway
                                        : DatabaseError::Lost::OutcomeUnknown,
                           e.description());
    }
    if (xid.isNull()) // it wrote nothing
        throw d->lostError(DatabaseError::Lost::Restored, why);
    // The notice waits for the work's own end, not this question's.
    const bool restored = std::exchange(d->restored, false);
    const QList<DbRow> status = query(QStringLiteral("SELECT txid_status(?)"), {xid});
    d->restored = restored;
    const QString fate = status.isEmpty() ? QString() : status.first().value(0).toString();
    if (fate == QLatin1String("committed")) {
        d->workDone();
        return;
    }
    if (fate == QLatin1String("aborted"))
        throw d->lostError(DatabaseError::Lost::Restored, why);
    d->restored = false;
    throw d->lostError(DatabaseError::Lost::OutcomeUnknown, why);
}

void MatingDatabase::runTransaction(const std::function<void()>& work) {
    if (d->inTransaction) {
        work();
        return;
    }
    for (int attempt = 1;; ++attempt) {
        try {
            beginTransaction();
            work();
            commit();
            return;
        } catch (const DatabaseError& e) {
            rollback();
            // Once more only when the server surely stored nothing of the first run.
            if (e.lost() != DatabaseError::Lost::Restored || attempt > 1) {
                d->restored = false;
                throw;
            }
        } catch (...) {
            rollback();
            d->restored = false;
            throw;
        }
    }
}

void MatingDatabase::setConnectionNotice(Notice notice) {
    d->notice = std::move(notice);
}

QString MatingDatabase::restoredText() {
    return QStringLiteral("The database connection was lost and has been restored.");
}
