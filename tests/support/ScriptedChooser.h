#pragma once

#include "database/screens/FileChooser.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

// A FileChooser for tests: answers the file dialogs from a script (cancelled when none is left)
// and records how they were asked.
class ScriptedChooser final : public FileChooser {
public:
    struct Call {
        QString title;
        QString folder;
        QStringList filters;
        QString selectedFilter;
    };
    QQueue<QString> answers;
    QList<Call> calls;

    QString openFileName(QWidget*, const QString& title, const QString& folder,
                         const QStringList& filters, const QString& selectedFilter) override {
        calls.append({title, folder, filters, selectedFilter});
        return answers.isEmpty() ? QString() : answers.dequeue();
    }
};
