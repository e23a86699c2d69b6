#pragma once

#include "ui/FileChooser.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

// A FileChooser for tests: answers the open and save dialogs from one script (cancelled when
// none is left) and records how they were asked.
class ScriptedChooser final : public FileChooser {
public:
    struct Call {
        bool save = false; // a save dialog
        QString title;
        QString folder;
        QStringList filters;
        QString selectedFilter;
    };
    QQueue<QString> answers;
    QList<Call> calls;

    QString openFileName(QWidget*, const QString& title, const QString& folder,
                         const QStringList& filters, const QString& selectedFilter) override {
        calls.append({false, title, folder, filters, selectedFilter});
        return answers.isEmpty() ? QString() : answers.dequeue();
    }
    QString saveFileName(QWidget*, const QString& title, const QString& folder,
                         const QStringList& filters, const QString& selectedFilter) override {
        calls.append({true, title, folder, filters, selectedFilter});
        return answers.isEmpty() ? QString() : answers.dequeue();
    }
};
