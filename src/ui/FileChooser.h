#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Asks the operator for a file to open or to create. The screens get one handed in; the real one
// is QFileDialog, tests install one that answers from a script.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    // `filters` in QFileDialog's form ("SQLite Databases (*.sqlite *.db)"), `selectedFilter` one
    // of them, `folder` the folder to start in (may be empty). An empty text when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                                 const QStringList& filters, const QString& selectedFilter) = 0;
    // The name of a new file, with the same arguments. The dialog does not ask about replacing
    // an existing file: the caller decides what an existing name means.
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& folder,
                                 const QStringList& filters, const QString& selectedFilter) = 0;
};

class QtFileChooser final : public FileChooser {
public:
    QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                         const QStringList& filters, const QString& selectedFilter) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& folder,
                         const QStringList& filters, const QString& selectedFilter) override;
};
